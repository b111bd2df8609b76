#include "platform/trash.h"

// The recycle bin takes the shell's file operation with undo (IFileOperation with
// FOFX_RECYCLEONDELETE), which Wine does not carry out; until it runs on a Windows machine this
// build answers that it cannot, and never deletes instead (docs/windows.md).

namespace brivantor::platform {

Expected<TrashedFile> move_to_trash(const std::string&, const OpenFiles&,
                                    std::optional<FileIdentity>, const BeforeTrashing&) {
  return Expected<TrashedFile>::failure("moving to the recycle bin is not supported in this build");
}

std::optional<std::string> home_trash_folder() { return std::nullopt; }

std::vector<std::string> volume_trash_folders() { return {}; }

bool is_trash_folder_name(const std::string& name) {
  return name == "$Recycle.Bin" || name == "$RECYCLE.BIN";
}

}  // namespace brivantor::platform
