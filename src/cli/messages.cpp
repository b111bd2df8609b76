#include "cli/messages.h"

#include <cstdlib>
#include <span>
#include <utility>

namespace brivantor::cli {
namespace {

using Text = std::pair<std::string_view, std::string_view>;

// To add a text: one line in each table, same key.
constexpr Text kEnglish[] = {
    {"quarantine.empty", "The quarantine is empty."},
    {"quarantine.not_found", "Quarantine entry not found: {}"},
    {"quarantine.ambiguous", "The id {} fits several quarantine entries: {}"},
    {"quarantine.restored", "{}: restored to {}"},
    {"quarantine.deleted", "{}: deleted"},
    {"signatures.system", "Signatures: {} (the system's, kept fresh by its own updater)"},
    {"signatures.user", "Signatures: {} (Brivantor's own, updated by brivantor update)"},
    {"signatures.version", "Signature version: {} of {}, {} days old"},
    {"signatures.stale_user", "Signatures are {} days old. Update them with: brivantor update"},
    {"signatures.stale_system",
     "Signatures are {} days old: the system's updater is not running. Start it with: "
     "sudo systemctl enable --now clamav-freshclam"},
    {"signatures.test_only",
     "Warning: test signatures only: real threats will not be found. Get the real signatures "
     "with: brivantor update"},
    {"signatures.none", "Signatures: none found in {}"},
    {"update.system",
     "The system's signatures in {} are in use; its own updater (clamav-freshclam) keeps them "
     "fresh. Nothing to update here."},
    {"update.running", "Updating the signatures in {} ..."},
    {"update.updated", "Signatures updated."},
    {"update.unchanged", "Signatures not updated (the updater ended with code {})."},
};

constexpr Text kFrench[] = {
    {"quarantine.empty", "La quarantaine est vide."},
    {"quarantine.not_found", "Entrée de quarantaine introuvable : {}"},
    {"quarantine.ambiguous", "L'identifiant {} correspond à plusieurs entrées de quarantaine : {}"},
    {"quarantine.restored", "{} : restauré vers {}"},
    {"quarantine.deleted", "{} : supprimé"},
    {"signatures.system", "Signatures : {} (celles du système, tenues à jour par son service)"},
    {"signatures.user", "Signatures : {} (celles de Brivantor, mises à jour par brivantor update)"},
    {"signatures.version", "Version des signatures : {} du {}, âge {} jours"},
    {"signatures.stale_user",
     "Signatures vieilles de {} jours. Mettez-les à jour avec : brivantor update"},
    {"signatures.stale_system",
     "Signatures vieilles de {} jours : le service de mise à jour du système ne tourne pas. "
     "Démarrez-le avec : sudo systemctl enable --now clamav-freshclam"},
    {"signatures.test_only",
     "Attention : seulement le fichier de test, les vraies menaces ne seront pas trouvées. "
     "Obtenez les vraies signatures avec : brivantor update"},
    {"signatures.none", "Signatures : aucune trouvée dans {}"},
    {"update.system",
     "Les signatures du système ({}) sont utilisées ; son propre service (clamav-freshclam) les "
     "tient à jour. Rien à mettre à jour ici."},
    {"update.running", "Mise à jour des signatures dans {} ..."},
    {"update.updated", "Signatures mises à jour."},
    {"update.unchanged", "Signatures non mises à jour (la mise à jour a fini avec le code {})."},
};

std::span<const Text> table_of(Language language) {
  return language == Language::French ? std::span<const Text>(kFrench)
                                      : std::span<const Text>(kEnglish);
}

const std::string_view* find_in(std::span<const Text> table, std::string_view key) {
  for (const auto& [name, text] : table) {
    if (name == key) return &text;
  }
  return nullptr;
}

bool is_french(std::string_view locale) {
  return locale == "fr" || locale.starts_with("fr_") || locale.starts_with("fr.") ||
         locale.starts_with("fr@");
}

}  // namespace

Language language_of_locale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (value == nullptr || value[0] == '\0') continue;
    return is_french(value) ? Language::French : Language::English;
  }
  return Language::English;
}

Language message_language() {
  static const Language language =
      language_of_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  return language;
}

std::string_view message_in(Language language, std::string_view key) {
  if (const auto* text = find_in(table_of(language), key)) return *text;
  if (const auto* text = find_in(kEnglish, key)) return *text;
  return key;
}

std::string message_in(Language language, std::string_view key,
                       std::initializer_list<std::string_view> values) {
  const std::string_view pattern = message_in(language, key);
  std::string out;
  auto value = values.begin();
  for (std::size_t at = 0; at < pattern.size();) {
    const std::size_t slot = pattern.find("{}", at);
    if (slot == std::string_view::npos || value == values.end()) {
      out.append(pattern.substr(at));
      break;
    }
    out.append(pattern.substr(at, slot - at)).append(*value++);
    at = slot + 2;
  }
  return out;
}

std::string message(std::string_view key, std::initializer_list<std::string_view> values) {
  return message_in(message_language(), key, values);
}

std::vector<std::string_view> message_keys(Language language) {
  std::vector<std::string_view> keys;
  for (const auto& [name, text] : table_of(language)) keys.push_back(name);
  return keys;
}

}  // namespace brivantor::cli
