#include "platform/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/folder_listing.h"
#include "platform/linux/desktop_entry.h"
#include "platform/linux/environment.h"
#include "platform/linux/private_folders.h"
#include "platform/linux/text_file.h"

namespace brivantor::platform {
namespace {

constexpr std::size_t kEntryLimit = 1 << 20;

struct Candidate {
  std::string file;
  linux_side::DesktopEntry entry;
  bool system_wide = false;
};

// Adds the entries of one folder that no earlier folder has named already.
void gather(const std::string& folder_path, bool system_wide,
            std::map<std::string, Candidate>& found) {
  // The session reads an autostart folder that is a link (dotfile managers make them), and so
  // does this listing; nothing below it is followed except entries that lead to regular files.
  char resolved[PATH_MAX];
  if (::realpath(folder_path.c_str(), resolved) == nullptr) return;
  const auto folder = Folder::open(resolved);
  if (!folder) return;
  folder->list(ListDetail::FileMetadata, [&](const FolderEntry& item) {
    if (item.kind != EntryKind::File && item.kind != EntryKind::Link) return true;
    const auto name = linux_side::autostart_name(item.name);
    if (!name || found.contains(*name)) return true;
    const std::string file = folder_path + "/" + item.name;
    // A link counts when it leads to a regular file, as it does for the session.
    const auto text = linux_side::read_regular_file(file, kEntryLimit);
    if (!text) return true;
    found.emplace(*name, Candidate{file, linux_side::parse_desktop_entry(*text), system_wide});
    return true;
  });
}

// The desktop's autostart folder: a link there is followed, as the desktop follows it.
bool make_folders(const std::string& path) {
  if (path.empty() || !linux_side::make_private_folders(path)) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

AutostartFolders autostart_folders() {
  AutostartFolders folders;
  if (auto config = linux_side::xdg_folder("XDG_CONFIG_HOME", "/.config")) {
    folders.user = *config + "/autostart";
  }
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(':', start);
    const std::string folder = list.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/') folders.system.push_back(folder + "/autostart");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return folders;
}

std::vector<AutostartEntry> autostart_entries(const AutostartFolders& folders) {
  std::map<std::string, Candidate> found;
  if (folders.user) gather(*folders.user, false, found);
  for (const std::string& folder : folders.system) gather(folder, true, found);

  std::vector<AutostartEntry> entries;
  for (auto& [name, candidate] : found) {
    if (candidate.entry.hidden || candidate.entry.exec.empty()) continue;
    AutostartEntry entry{name, std::move(candidate.entry.exec), candidate.file};
    entry.display_name = std::move(candidate.entry.name);
    entry.system_wide = candidate.system_wide;
    entries.push_back(std::move(entry));
  }
  return entries;
}

Status hide_autostart_entry(const AutostartFolders& folders, const std::string& name) {
  if (!linux_side::is_plain_entry_name(name)) return Status::failure("not an entry name");
  if (!folders.user) return Status::failure("no user configuration folder");
  const AutostartEntry* listed = nullptr;
  const auto entries = autostart_entries(folders);
  for (const AutostartEntry& entry : entries) {
    if (entry.name == name) listed = &entry;
  }
  if (listed == nullptr) return Status::failure("not a listed entry");
  const auto text = linux_side::read_regular_file(listed->file, kEntryLimit);
  if (!text) return Status::failure("entry unreadable");
  if (!make_folders(*folders.user)) return Status::failure(std::strerror(errno));
  return linux_side::replace_file(*folders.user, name + ".desktop",
                                  linux_side::with_hidden_mark(*text), 0644);
}

std::string command_program(const std::string& command) {
  const auto first = command.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto end = command.find_first_of(" \t", first);
  return command.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

}  // namespace brivantor::platform
