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

namespace {

// What the session makes of one name: the user's entry wins over the machine's, and a user entry
// marked Hidden switches the name off, the machine's entry included.
struct Decided {
  std::string name;
  const Candidate* user = nullptr;
  const Candidate* system = nullptr;
};

std::vector<Decided> decide(const std::map<std::string, Candidate>& user,
                            const std::map<std::string, Candidate>& system) {
  std::map<std::string, Decided> names;
  for (const auto& [name, candidate] : user) names[name].user = &candidate;
  for (const auto& [name, candidate] : system) names[name].system = &candidate;
  std::vector<Decided> decided;
  for (auto& [name, entry] : names) {
    entry.name = name;
    decided.push_back(entry);
  }
  return decided;
}

std::optional<AutostartEntry> listed_entry(const Decided& decided) {
  const Candidate& first = decided.user != nullptr ? *decided.user : *decided.system;
  // The machine's own switched-off entries are not the user's to switch on.
  if (decided.user == nullptr && first.entry.hidden) return std::nullopt;
  // A user entry that only switches the name off (often no more than "Hidden=true") is listed
  // with what the machine's entry would start.
  const Candidate* shown = &first;
  if (first.entry.exec.empty() && first.entry.hidden && decided.system != nullptr) {
    shown = decided.system;
  }
  if (shown->entry.exec.empty()) return std::nullopt;
  AutostartEntry entry{decided.name, shown->entry.exec, first.file, !first.entry.hidden};
  entry.display_name = shown->entry.name;
  // A user entry of its own is this user's; one that only switches the machine's off is not.
  entry.system_wide = decided.user == nullptr || shown == decided.system ||
                      (first.entry.hidden && decided.system != nullptr);
  entry.desktop_part = shown->entry.desktop_part;
  return entry;
}

struct Gathered {
  std::map<std::string, Candidate> user;
  std::map<std::string, Candidate> system;
};

Gathered gather_all(const AutostartFolders& folders) {
  Gathered gathered;
  if (folders.user) gather(*folders.user, false, gathered.user);
  for (const std::string& folder : folders.system) gather(folder, true, gathered.system);
  return gathered;
}

const Decided* find_decided(const std::vector<Decided>& decided, const std::string& name) {
  for (const Decided& entry : decided) {
    if (entry.name == name && listed_entry(entry)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<AutostartEntry> autostart_entries(const AutostartFolders& folders) {
  const Gathered gathered = gather_all(folders);
  std::vector<AutostartEntry> entries;
  for (const Decided& decided : decide(gathered.user, gathered.system)) {
    if (auto entry = listed_entry(decided)) entries.push_back(std::move(*entry));
  }
  return entries;
}

Status hide_autostart_entry(const AutostartFolders& folders, const std::string& name) {
  if (!linux_side::is_plain_entry_name(name)) return Status::failure("not an entry name");
  if (!folders.user) return Status::failure("no user configuration folder");
  const Gathered gathered = gather_all(folders);
  const auto decided = decide(gathered.user, gathered.system);
  const Decided* listed = find_decided(decided, name);
  if (listed == nullptr) return Status::failure("not a listed entry");
  const Candidate& first = listed->user != nullptr ? *listed->user : *listed->system;
  if (first.entry.hidden) return {};  // already off
  const auto text = linux_side::read_regular_file(first.file, kEntryLimit);
  if (!text) return Status::failure("entry unreadable");
  if (!make_folders(*folders.user)) return Status::failure(std::strerror(errno));
  return linux_side::replace_file(*folders.user, name + ".desktop",
                                  linux_side::with_hidden_mark(*text), 0644);
}

Status show_autostart_entry(const AutostartFolders& folders, const std::string& name) {
  if (!linux_side::is_plain_entry_name(name)) return Status::failure("not an entry name");
  if (!folders.user) return Status::failure("no user configuration folder");
  const Gathered gathered = gather_all(folders);
  const auto decided = decide(gathered.user, gathered.system);
  const Decided* listed = find_decided(decided, name);
  if (listed == nullptr) return Status::failure("not a listed entry");
  if (listed->user == nullptr || !listed->user->entry.hidden) return {};  // already on
  const auto text = linux_side::read_regular_file(listed->user->file, kEntryLimit);
  if (!text) return Status::failure("entry unreadable");
  const std::string shown = linux_side::without_hidden_mark(*text);
  bool only_a_mark = linux_side::parse_desktop_entry(shown).exec.empty();
  if (listed->system != nullptr && !only_a_mark) {
    const auto system_text = linux_side::read_regular_file(listed->system->file, kEntryLimit);
    only_a_mark = system_text && linux_side::without_hidden_mark(*system_text) == shown;
  }
  if (only_a_mark) {
    // The user's entry did nothing but switch the machine's off: without it the machine's
    // entry starts again, as it did before.
    if (::unlink((*folders.user + "/" + name + ".desktop").c_str()) != 0) {
      return Status::failure(std::strerror(errno));
    }
    return {};
  }
  return linux_side::replace_file(*folders.user, name + ".desktop", shown, 0644);
}

std::string command_program(const std::string& command) {
  const auto first = command.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto end = command.find_first_of(" \t", first);
  return command.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

}  // namespace brivantor::platform
