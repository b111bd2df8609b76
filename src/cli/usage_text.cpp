#include "cli/usage_text.h"

namespace brivantor::cli {
namespace {

// Commands, options and the JSON shapes are typed as they are, whatever the language.
constexpr const char* kEnglishHead =
    "usage: brivantor                      open the window (--verbose: with its trace)\n"
    "       brivantor call NAME [JSON]     run one command; the answer goes to stdout\n"
    "       brivantor stdio                run calls read as JSON lines from stdin\n"
    "       brivantor commands             list the commands and their arguments\n"
    "       brivantor scan [--quarantine] [PATH...]  scan for malware (clamscan-like output)\n"
    "       brivantor clean --list|--preview|NAME...  the cleaners, or list or delete what a\n"
    "                                      category (";
constexpr const char* kEnglishTail =
    ") or cleaner (firefox,\n"
    "                                      chromium.cache) takes\n"
    "       brivantor disk|large|top|startup      disk figures, largest files, memory, startup\n"
    "       brivantor map [--since-last|--export FILE] [PATH] | --import FILE\n"
    "                                      where a folder's space goes (du-like), what grew,\n"
    "                                      ncdu export files\n"
    "       brivantor dupes [PATH...]      files present more than once\n"
    "       brivantor guard [--status]     scan the downloads folder's new files as they arrive\n"
    "       brivantor schedule scan|clean|list|remove ...  scheduled runs (systemd user timers)\n"
    "       brivantor quarantine list|restore [--allow] ID [TARGET]|delete ID...\n"
    "                                      quarantined files\n"
    "       brivantor keep list|add PATH|remove PATH|reset\n"
    "                                      paths never cleaned, deleted or scanned\n"
    "       brivantor allow PATH|list|remove HASH     detections allowed by content\n"
    "       brivantor history [--json|--csv]          every scan, clean and deletion recorded\n"
    "                                      (each takes --help and --json)\n"
    "       brivantor update               update the signatures (when they are Brivantor's "
    "own)\n"
    "       brivantor --version            show the version\n"
    "       brivantor --help               show this text\n"
    "\n"
    "call: JSON is an object of named arguments (default {}). Exit code 0 for a result, 1 for an\n"
    "error text (printed as a JSON string), 2 for bad usage. Events and console lines go to\n"
    "stderr, events as lines {\"event\":NAME,\"payload\":...}.\n"
    "stdio: one call per line {\"id\":1,\"cmd\":NAME,\"args\":{...}}; answers "
    "{\"id\":1,\"ok\":...} or\n"
    "{\"id\":1,\"error\":TEXT} and events {\"event\":NAME,\"payload\":...}, one per line on "
    "stdout.";

constexpr const char* kFrenchHead =
    "usage : brivantor                     ouvre la fenêtre (--verbose : avec sa trace)\n"
    "        brivantor call NOM [JSON]     lance une commande ; la réponse va sur stdout\n"
    "        brivantor stdio               lance les appels lus en lignes JSON sur stdin\n"
    "        brivantor commands            liste les commandes et leurs arguments\n"
    "        brivantor scan [--quarantine] [CHEMIN...]  cherche les logiciels malveillants\n"
    "                                      (sortie comme celle de clamscan)\n"
    "        brivantor clean --list|--preview|NOM...  les nettoyeurs, ou liste ou supprime ce\n"
    "                                      que prend une catégorie (";
constexpr const char* kFrenchTail =
    ")\n"
    "                                      ou un nettoyeur (firefox, chromium.cache)\n"
    "        brivantor disk|large|top|startup      disque, plus gros fichiers, mémoire, "
    "démarrage\n"
    "        brivantor map [--since-last|--export FICHIER] [CHEMIN] | --import FICHIER\n"
    "                                      où va la place d'un dossier (comme du), ce qui a\n"
    "                                      grandi, fichiers d'export de ncdu\n"
    "        brivantor dupes [CHEMIN...]   fichiers présents plusieurs fois\n"
    "        brivantor guard [--status]    analyse les nouveaux fichiers du dossier des\n"
    "                                      téléchargements dès leur arrivée\n"
    "        brivantor schedule scan|clean|list|remove ...  exécutions planifiées (minuteries\n"
    "                                      systemd de l'utilisateur)\n"
    "        brivantor quarantine list|restore [--allow] ID [CIBLE]|delete ID...\n"
    "                                      fichiers en quarantaine\n"
    "        brivantor keep list|add CHEMIN|remove CHEMIN|reset\n"
    "                                      chemins jamais nettoyés, supprimés ni analysés\n"
    "        brivantor allow CHEMIN|list|remove EMPREINTE  détections autorisées par contenu\n"
    "        brivantor history [--json|--csv]  chaque analyse, nettoyage et suppression notés\n"
    "                                      (chacune accepte --help et --json)\n"
    "        brivantor update              met à jour les signatures (quand ce sont celles de\n"
    "                                      Brivantor)\n"
    "        brivantor --version           affiche la version\n"
    "        brivantor --help              affiche ce texte\n"
    "\n"
    "call : JSON est un objet d'arguments nommés ({} par défaut). Code de sortie 0 pour un\n"
    "résultat, 1 pour un texte d'erreur (écrit en chaîne JSON), 2 pour un mauvais usage. Les\n"
    "événements et les lignes de la console vont sur stderr, les événements en lignes\n"
    "{\"event\":NOM,\"payload\":...}.\n"
    "stdio : un appel par ligne {\"id\":1,\"cmd\":NOM,\"args\":{...}} ; réponses "
    "{\"id\":1,\"ok\":...} ou\n"
    "{\"id\":1,\"error\":TEXTE} et événements {\"event\":NOM,\"payload\":...}, un par ligne sur "
    "stdout.";

}  // namespace

std::string usage_text(Language language, const std::string& categories) {
  const bool french = language == Language::French;
  return std::string(french ? kFrenchHead : kEnglishHead) + categories +
         (french ? kFrenchTail : kEnglishTail);
}

}  // namespace brivantor::cli
