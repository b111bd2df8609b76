#include <string>

#include "commands/clamav_scanner/quarantine_rescan.h"

namespace brivantor {

platform::Notification no_longer_detected_notice(Language language, std::uint32_t count) {
  const std::string number = std::to_string(count);
  platform::Notification notice;
  if (language == Language::French) {
    notice.summary = count == 1 ? "1 fichier en quarantaine n'est plus détecté"
                                : number + " fichiers en quarantaine ne sont plus détectés";
    notice.body =
        "Les signatures mises à jour n'y trouvent plus rien. Ils restent en quarantaine tant "
        "que vous ne les restaurez pas : brivantor quarantine list";
  } else {
    notice.summary = count == 1 ? "1 quarantined file is no longer detected"
                                : number + " quarantined files are no longer detected";
    notice.body =
        "The updated signatures find nothing in them any more. They stay in the quarantine "
        "until you restore them: brivantor quarantine list";
  }
  return notice;
}

}  // namespace brivantor
