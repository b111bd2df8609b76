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
    {"clean.unknown", "unknown category or cleaner: {}"},
    {"error.not_found", "Not found: {}"},
    {"error.kept", "Path kept (on the \"Always keep\" list)"},
    {"error.home_unknown", "Cannot find the home folder"},
    {"error.config_unknown", "Cannot find the configuration folder"},
    {"error.write_failed", "Cannot write {}: {}"},
    {"error.remove_failed", "Cannot remove {}: {}"},
    {"error.engine_not_ready", "The ClamAV engine is not loaded"},
    {"error.signatures_failed", "Cannot load the signatures: {}"},
    {"error.schedule_unknown", "Unknown schedule: {}"},
    {"error.schedule_target", "Invalid scan target (quick, full or an absolute path): {}"},
    {"error.schedule_unwritable",
     "Path that cannot be scheduled (control characters or invalid UTF-8): {}"},
    {"error.units_not_active",
     "Units written but not active yet: no systemd user manager runs in this session. To "
     "activate them, in a desktop session: {}"},
    {"error.timer_not_enabled",
     "Units written but the timer is not enabled ({}). To enable it: {}"},
    {"error.too_large", "File too large (> {} MB)"},
    {"error.unreadable", "Cannot open the folder {}"},
    {"error.cleaner_unknown", "Unknown cleaner: {} (see brivantor clean --list)"},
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
    {"clean.unknown", "catégorie ou nettoyeur inconnu : {}"},
    // The core's own words, so that French output reads as it always has.
    {"error.not_found", "Introuvable : {}"},
    {"error.kept", "Chemin conservé (liste « Toujours conserver »)"},
    {"error.home_unknown", "Impossible de trouver le répertoire home"},
    {"error.config_unknown", "Impossible de trouver le dossier de configuration"},
    {"error.write_failed", "Erreur écriture {}: {}"},
    {"error.remove_failed", "Erreur suppression {}: {}"},
    {"error.engine_not_ready", "Moteur ClamAV non initialisé"},
    {"error.signatures_failed", "Échec chargement signatures: {}"},
    {"error.schedule_unknown", "Planification inconnue: {}"},
    {"error.schedule_target", "Cible d'analyse invalide (quick, full ou chemin absolu): {}"},
    {"error.schedule_unwritable",
     "Chemin non planifiable (caractères de contrôle ou UTF-8 invalide): {}"},
    {"error.units_not_active",
     "Unités écrites mais pas encore actives: aucun gestionnaire systemd de l'utilisateur ne "
     "tourne dans cette session. Pour les activer, dans une session de bureau: {}"},
    {"error.timer_not_enabled",
     "Unités écrites mais minuterie non activée ({}). Pour l'activer: {}"},
    {"error.too_large", "Fichier trop volumineux (> {} MB)"},
    {"error.unreadable", "Impossible d'ouvrir le dossier {}"},
    {"error.cleaner_unknown", "Nettoyeur inconnu : {} (voir brivantor clean --list)"},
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

std::size_t slots_in(std::string_view pattern) {
  std::size_t slots = 0;
  for (auto at = pattern.find("{}"); at != std::string_view::npos;
       at = pattern.find("{}", at + 2)) {
    ++slots;
  }
  return slots;
}

std::string filled(std::string_view pattern, std::span<const std::string_view> values) {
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

}  // namespace

Language message_language() {
  static const Language language = language_of_environment(std::getenv);
  return language;
}

std::string_view message_in(Language language, std::string_view key) {
  if (const auto* text = find_in(table_of(language), key)) return *text;
  if (const auto* text = find_in(kEnglish, key)) return *text;
  return key;
}

std::string message_in(Language language, std::string_view key,
                       std::initializer_list<std::string_view> values) {
  return filled(message_in(language, key),
                std::span<const std::string_view>(values.begin(), values.size()));
}

std::string failure_in(Language language, ErrorCode code, const std::vector<std::string>& details,
                       std::string_view own_text) {
  const std::string key = "error." + std::string(error_code_name(code));
  const auto* pattern = find_in(table_of(language), key);
  if (pattern == nullptr || slots_in(*pattern) > details.size()) return std::string(own_text);
  const std::vector<std::string_view> values(details.begin(), details.end());
  return filled(*pattern, values);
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
