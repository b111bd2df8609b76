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
    {"quarantine.no_longer_detected", "no longer detected: may be restored"},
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
    {"signatures.packaged", "Signatures: {} (the small set packaged with Brivantor)"},
    {"signatures.refused_system",
     "Warning: the system's signatures in {} could not be loaded ({}); they are not used."},
    {"signatures.refused_user",
     "Warning: Brivantor's own signatures in {} could not be loaded ({}); they are not used."},
    {"signatures.refused_packaged",
     "Warning: the signatures packaged in {} could not be loaded ({}); they are not used."},
    {"update.running", "Updating the signatures in {} ..."},
    {"update.updated", "Signatures updated in {}."},
    {"update.up_to_date", "The signatures in {} were already the newest: nothing was downloaded."},
    {"update.unchanged", "Signatures not updated (the updater ended with code {})."},
    {"scan.link_not_followed", "symbolic link: not followed"},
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
    {"map.since", "Changes since {}:"},
    {"map.no_earlier",
     "no earlier map of {}: nothing to compare yet (this one is kept for next time)"},
    {"map.exported", "{} written: {} (files: {}) below {}"},
    {"map.imported",
     "an export written by {} on {}: its paths are those of the machine that was scanned"},
    {"month.01", "January"},
    {"month.02", "February"},
    {"month.03", "March"},
    {"month.04", "April"},
    {"month.05", "May"},
    {"month.06", "June"},
    {"month.07", "July"},
    {"month.08", "August"},
    {"month.09", "September"},
    {"month.10", "October"},
    {"month.11", "November"},
    {"month.12", "December"},
    {"guard.running", "running (pid {})"},
    {"guard.not_running", "not running"},
    {"guard.autostart_on", "started with the session: yes"},
    {"guard.autostart_off", "started with the session: no"},
    {"guard.action_quarantine", "on a detection: quarantine and notify"},
    {"guard.action_notify", "on a detection: notify only"},
    {"guard.watching", "watching: {}"},
    {"guard.waiting", "waiting for {} to exist again"},
    {"guard.chosen", "folder to watch: {}"},
    {"scan.doubtful", "{}: doubtful: a heuristic finding, not a certain threat"},
    {"scan.packaged", "{}: belongs to the package {}: likely a false alarm"},
    {"scan.left_in_place", "{}: {} left in place, not quarantined"},
    {"quarantine.moved_away",
     "moved before it could be quarantined; what is under its name now was left alone"},
    {"keep.damaged_refused",
     "The keep list {} is damaged: repair it, or start an empty list with: brivantor keep reset"},
    {"keep.reset_damaged",
     "The damaged keep list was saved aside as {}; the keep list is now empty."},
    {"keep.reset_previous", "The keep list was saved aside as {}; the keep list is now empty."},
    {"keep.reset_empty", "The keep list is now empty."},
    {"scan.keep_list_damaged", "the keep list is damaged: nothing was scanned"},
    {"scan.stopped_at_bound", "{} files scanned; the rest of the folder was not"},
    {"guard.keep_list_damaged",
     "scanning nothing: the keep list is damaged (repair it, or run: brivantor keep reset)"},
    {"error.own_file", "One of Brivantor's own files, left in place"},
    {"error.kept_changed", "The copy kept changed or went away: its group was left alone"},
    {"error.cleaner_unknown", "Unknown cleaner: {} (see brivantor clean --list)"},
    {"keep.empty", "The keep list is empty."},
    {"history.empty", "The history is empty."},
    {"dupes.summary", "{} groups of duplicates, {} wasted"},
    {"dupes.summary_one", "1 group of duplicates, {} wasted"},
    {"dupes.unreadable", "{} files or folders could not be read"},
    {"dupes.stopped", "the search was stopped before its end"},
    {"dupes.walking", "Searching for duplicates: listing the files..."},
    {"dupes.sample", "Comparing the start of {} files ({})"},
    {"dupes.content", "Comparing the whole content of {} files ({})"},
    {"schedule.period_required", "name a period: --daily, --weekly or --monthly"},
};

constexpr Text kFrench[] = {
    {"quarantine.empty", "La quarantaine est vide."},
    {"quarantine.not_found", "Entrée de quarantaine introuvable : {}"},
    {"quarantine.ambiguous", "L'identifiant {} correspond à plusieurs entrées de quarantaine : {}"},
    {"quarantine.restored", "{} : restauré vers {}"},
    {"quarantine.deleted", "{} : supprimé"},
    {"quarantine.no_longer_detected", "plus détecté : peut être restauré"},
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
    {"signatures.packaged", "Signatures : {} (le petit jeu livré avec Brivantor)"},
    {"signatures.refused_system",
     "Attention : les signatures du système dans {} n'ont pas pu être chargées ({}) ; elles ne "
     "sont pas utilisées."},
    {"signatures.refused_user",
     "Attention : les signatures de Brivantor dans {} n'ont pas pu être chargées ({}) ; elles ne "
     "sont pas utilisées."},
    {"signatures.refused_packaged",
     "Attention : les signatures livrées dans {} n'ont pas pu être chargées ({}) ; elles ne sont "
     "pas utilisées."},
    {"update.running", "Mise à jour des signatures dans {} ..."},
    {"update.updated", "Signatures mises à jour dans {}."},
    {"update.up_to_date",
     "Les signatures dans {} étaient déjà les plus récentes : rien n'a été téléchargé."},
    {"update.unchanged", "Signatures non mises à jour (la mise à jour a fini avec le code {})."},
    {"scan.link_not_followed", "lien symbolique : non suivi"},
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
    {"map.since", "Évolution depuis le {} :"},
    {"map.no_earlier",
     "aucune carte précédente de {} : rien à comparer pour l'instant (celle-ci est gardée pour la "
     "prochaine fois)"},
    {"map.exported", "{} écrit : {} (fichiers : {}) sous {}"},
    {"map.imported", "un export écrit par {} le {} : ses chemins sont ceux de la machine analysée"},
    {"month.01", "janvier"},
    {"month.02", "février"},
    {"month.03", "mars"},
    {"month.04", "avril"},
    {"month.05", "mai"},
    {"month.06", "juin"},
    {"month.07", "juillet"},
    {"month.08", "août"},
    {"month.09", "septembre"},
    {"month.10", "octobre"},
    {"month.11", "novembre"},
    {"month.12", "décembre"},
    {"guard.running", "en marche (pid {})"},
    {"guard.not_running", "arrêtée"},
    {"guard.autostart_on", "démarrée avec la session : oui"},
    {"guard.autostart_off", "démarrée avec la session : non"},
    {"guard.action_quarantine", "en cas de détection : quarantaine et notification"},
    {"guard.action_notify", "en cas de détection : notification seule"},
    {"guard.watching", "surveille : {}"},
    {"guard.waiting", "attend que {} existe à nouveau"},
    {"guard.chosen", "dossier à surveiller : {}"},
    {"scan.doubtful", "{} : douteux : détection heuristique, pas une menace certaine"},
    {"scan.packaged", "{} : appartient au paquet {} : probablement une fausse alerte"},
    {"scan.left_in_place", "{} : {} laissé en place, pas mis en quarantaine"},
    {"quarantine.moved_away",
     "déplacé avant d'avoir pu être mis en quarantaine ; ce qui porte son nom maintenant n'a pas "
     "été touché"},
    {"keep.damaged_refused",
     "La liste « Toujours conserver » {} est endommagée : réparez-la, ou repartez d'une liste vide "
     "avec : brivantor keep reset"},
    {"keep.reset_damaged",
     "La liste « Toujours conserver » endommagée a été mise de côté sous {} ; la liste est "
     "maintenant vide."},
    {"keep.reset_previous",
     "La liste « Toujours conserver » a été mise de côté sous {} ; la liste est maintenant vide."},
    {"keep.reset_empty", "La liste « Toujours conserver » est maintenant vide."},
    {"scan.keep_list_damaged",
     "la liste « Toujours conserver » est endommagée : rien n'a été analysé"},
    {"scan.stopped_at_bound", "{} fichiers analysés ; le reste du dossier ne l'a pas été"},
    {"guard.keep_list_damaged",
     "n'analyse rien : la liste « Toujours conserver » est endommagée (réparez-la, ou lancez : "
     "brivantor keep reset)"},
    {"error.own_file", "Fichier de Brivantor lui-même, laissé en place"},
    {"error.kept_changed",
     "La copie conservée a changé ou disparu : son groupe a été laissé tel quel"},
    {"error.cleaner_unknown", "Nettoyeur inconnu : {} (voir brivantor clean --list)"},
    {"keep.empty", "La liste « Toujours conserver » est vide."},
    {"history.empty", "L'historique est vide."},
    {"dupes.summary", "{} groupes de doublons, {} perdus"},
    {"dupes.summary_one", "1 groupe de doublons, {} perdus"},
    {"dupes.unreadable", "{} fichiers ou dossiers n'ont pas pu être lus"},
    {"dupes.stopped", "la recherche a été arrêtée avant sa fin"},
    {"dupes.walking", "Recherche de doublons : liste des fichiers..."},
    {"dupes.sample", "Comparaison du début de {} fichiers ({})"},
    {"dupes.content", "Comparaison du contenu entier de {} fichiers ({})"},
    {"schedule.period_required", "indiquez une période : --daily, --weekly ou --monthly"},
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
