// Windows sides not written yet; replaced file by file.

#include <windows.h>

#include "platform/cache_files.h"
#include "platform/file_handles.h"
#include "platform/file_manager.h"
#include "platform/file_version.h"
#include "platform/files.h"
#include "platform/folder_space.h"
#include "platform/folders.h"
#include "platform/named_file.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/regular_file.h"
#include "platform/settings_file.h"
#include "platform/terminal.h"
#include "platform/uuid.h"

namespace brivantor::platform {

std::optional<std::string> home_folder() { return std::nullopt; }
std::optional<std::string> local_app_data_folder() { return std::nullopt; }
std::string system_drive() { return "C:\\"; }
std::optional<std::string> system_log_folder() { return std::nullopt; }
std::optional<std::string> recycle_bin_folder() { return std::nullopt; }
std::string system_signature_folder() { return {}; }
std::optional<VolumeFigures> volume_figures(const std::string&) { return std::nullopt; }
std::string volume_root(const std::string&) { return "C:\\"; }
std::string resolved_start_folder(const std::string& path) { return path; }
std::optional<FolderEntry> target_metadata(const std::string&) { return std::nullopt; }
bool is_pseudo_filesystem_folder(const std::string&) { return false; }
std::optional<Folder> Folder::open(const std::string&) { return std::nullopt; }
Folder::Folder(Folder&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }
Folder& Folder::operator=(Folder&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}
Folder::~Folder() = default;
std::optional<Folder> Folder::open_child(const std::string&) const { return std::nullopt; }
void Folder::list(ListDetail, const std::function<bool(const FolderEntry&)>&) const {}
bool Folder::remove_entry(const std::string&) const { return false; }
bool Folder::remove_empty_child(const std::string&) const { return false; }
std::optional<MountIdentity> Folder::mount() const { return std::nullopt; }
bool Folder::shared_by_all() const { return false; }

std::optional<std::string> program_cache_folder() { return std::nullopt; }
std::optional<std::string> read_private_file(const std::string&, std::uint64_t) {
  return std::nullopt;
}
bool replace_private_file(const std::string&, std::initializer_list<std::string_view>) {
  return false;
}

OpenFile::OpenFile(OpenFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}
OpenFile::~OpenFile() = default;
Expected<std::size_t> OpenFile::read(char*, std::size_t) {
  return Expected<std::size_t>::failure("unwritten");
}
Expected<Done> OpenFile::write_all(std::string_view) {
  return Expected<Done>::failure("unwritten");
}
Expected<Done> OpenFile::sync() { return Expected<Done>::failure("unwritten"); }
Expected<Done> OpenFile::set_mode(std::uint32_t) { return Expected<Done>::failure("unwritten"); }
Expected<Done> OpenFile::set_modified(std::int64_t, std::uint32_t) {
  return Expected<Done>::failure("unwritten");
}
Expected<FileFacts> OpenFile::facts() const { return Expected<FileFacts>::failure("unwritten"); }
OpenFolder::OpenFolder(OpenFolder&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}
OpenFolder::~OpenFolder() = default;
Expected<OpenFile> OpenFolder::open_file(const std::string&) const {
  return Expected<OpenFile>::failure("unwritten");
}
Expected<OpenFile> OpenFolder::create_file(const std::string&) const {
  return Expected<OpenFile>::failure("unwritten");
}
std::optional<FileFacts> OpenFolder::entry_facts(const std::string&) const { return std::nullopt; }
Expected<FileFacts> OpenFolder::facts() const { return Expected<FileFacts>::failure("unwritten"); }
std::vector<std::string> OpenFolder::names() const { return {}; }
MoveOutcome OpenFolder::move(const std::string&, const OpenFolder&, const std::string&,
                             bool) const {
  return {};
}
Expected<Done> OpenFolder::remove(const std::string&) const {
  return Expected<Done>::failure("unwritten");
}
Expected<Done> OpenFolder::sync() const { return Expected<Done>::failure("unwritten"); }
Expected<Done> OpenFolder::lock() const { return Expected<Done>::failure("unwritten"); }
Expected<OpenFolder> open_parent_folder(const std::string&, std::string&) {
  return Expected<OpenFolder>::failure("unwritten");
}
Expected<OpenFolder> open_private_folder(const std::string&, const std::vector<std::string>&) {
  return Expected<OpenFolder>::failure("unwritten");
}
Expected<std::string> random_bytes(std::size_t) {
  return Expected<std::string>::failure("unwritten");
}

Expected<bool> open_in_file_manager(const std::string&) {
  return Expected<bool>::failure("unwritten");
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : descriptor_(other.descriptor_), version_(other.version_) {
  other.descriptor_ = -1;
}
OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}
OpenedFile::~OpenedFile() = default;
bool OpenedFile::unchanged() const { return false; }
std::variant<OpenedFile, OpenRefusal> open_regular_file(const std::string&) {
  return OpenRefusal::Missing;
}

OpenFiles open_files() { return {}; }
std::optional<FolderEntry> entry_metadata(const std::string&) { return std::nullopt; }
PathDeletion delete_named_file(const std::string&, const OpenFiles&) { return {}; }

std::optional<SpaceFolder> SpaceFolder::open_start(const std::string&) { return std::nullopt; }
SpaceFolder::SpaceFolder(SpaceFolder&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}
SpaceFolder& SpaceFolder::operator=(SpaceFolder&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}
SpaceFolder::~SpaceFolder() = default;
std::optional<SpaceFolder> SpaceFolder::open_child(const std::string&) const {
  return std::nullopt;
}
std::optional<std::uint64_t> SpaceFolder::device() const { return std::nullopt; }
bool SpaceFolder::list(const std::function<bool(const SpaceEntry&)>&) const { return false; }

std::optional<std::string> environment_folder(const char*, bool& invalid) {
  invalid = false;
  return std::nullopt;
}
std::optional<UserFolder> temp_folder() { return std::nullopt; }
std::optional<UserFolder> roaming_data_folder() { return std::nullopt; }
std::optional<UserFolder> local_data_folder() { return std::nullopt; }
std::optional<std::string> state_folder() { return std::nullopt; }

NamedFileSize named_file_size(const std::string&) { return {}; }
bool named_file_exists(const std::string&) { return false; }
std::optional<NamedFile> NamedFile::open(const std::string&, std::string&) { return std::nullopt; }
NamedFile::NamedFile(NamedFile&& other) noexcept : handle_(other.handle_), size_(other.size_) {
  other.handle_ = -1;
}
NamedFile& NamedFile::operator=(NamedFile&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}
NamedFile::~NamedFile() = default;
std::optional<std::size_t> NamedFile::read(char*, std::size_t) { return std::nullopt; }

std::optional<std::string> program_folder() { return std::nullopt; }
ModuleEntry load_module_entry(const std::string&, const std::string&) { return {}; }
bool set_environment_variable(const std::string&, const std::string&, bool) { return false; }
bool is_executable_file(const std::string&) { return false; }
std::optional<std::string> find_on_search_path(const std::string&, const std::string&) {
  return std::nullopt;
}

std::optional<std::string> resolve_path(const std::string&) { return std::nullopt; }
std::optional<std::uint64_t> regular_file_size(const std::string&, const std::string&) {
  return std::nullopt;
}
bool read_regular_file(const std::string&, const std::string&,
                       const std::function<bool(const char*, std::size_t)>&) {
  return false;
}

SettingsFile read_settings_file(const std::string&, std::size_t) { return {}; }

bool stdout_is_terminal() { return false; }
std::optional<int> terminal_columns() { return std::nullopt; }
void catch_first_interrupt(std::atomic<bool>&) {}

std::string random_uuid() { return "00000000-0000-4000-8000-000000000000"; }

}  // namespace brivantor::platform
