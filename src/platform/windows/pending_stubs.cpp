// Parts of the Windows platform layer that are not written yet: each answers as a system where
// the information cannot be read, so the commands built on them report their usual errors.

#include <windows.h>

#include "commands/virus_scanner/http_upload.h"
#include "platform/autostart.h"
#include "platform/process_list.h"
#include "platform/processes.h"
#include "platform/system_load.h"

namespace {
constexpr const char* kNotYet = "not available on Windows yet";
}

namespace brivantor::platform {

AutostartFolders autostart_folders() { return {}; }

std::vector<AutostartEntry> autostart_entries(const AutostartFolders&) { return {}; }

Status hide_autostart_entry(const AutostartFolders&, const std::string&) {
  return Status::failure(kNotYet);
}

Expected<std::vector<ProcessRecord>> process_list() {
  return Expected<std::vector<ProcessRecord>>::failure(kNotYet);
}

std::string process_list_source() { return "Toolhelp"; }

Status end_process(std::uint32_t) { return Status::failure(kNotYet); }

std::uint32_t own_process_id() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

bool is_this_program(std::uint32_t pid) { return pid == own_process_id(); }

std::optional<MemoryStatus> memory_status() { return std::nullopt; }

std::optional<double> processor_load(std::chrono::milliseconds) { return std::nullopt; }

Expected<ChildOutcome> run_child(const ChildRun&) {
  return Expected<ChildOutcome>::failure(kNotYet);
}

}  // namespace brivantor::platform

namespace brivantor::cloud_scan {

Expected<HttpReply> upload_file(const UploadRequest&, platform::NamedFile&) {
  return Expected<HttpReply>::failure(kNotYet);
}

}  // namespace brivantor::cloud_scan
