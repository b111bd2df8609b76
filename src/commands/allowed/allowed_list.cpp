#include "commands/allowed/allowed_list.h"

#include <algorithm>
#include <array>

#include "commands/history/history_log.h"
#include "core/console.h"
#include "core/json_reader.h"
#include "platform/cache_files.h"
#include "platform/named_file.h"
#include "platform/path_separator.h"
#include "platform/sha256.h"
#include "platform/user_records.h"

namespace brivantor {
namespace {

constexpr std::uint64_t kLargestAllowedFile = 16 * 1024 * 1024;

bool is_sha256(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<AllowedFile> allowed_of(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto text = [&](const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const auto size = value.find("size");
  if (size == value.end() || !size->is_number_unsigned() || !is_sha256(text("sha256")))
    return std::nullopt;
  return AllowedFile{text("sha256"), size->get<std::uint64_t>(), text("name"), text("path"),
                     text("allowed_at")};
}

std::optional<std::vector<AllowedFile>> parse_allowed(const std::string& text) {
  const JsonRead read = read_json(text, {}, 8);
  if (!read.value || !read.value->is_object()) return std::nullopt;
  const auto found = read.value->find("allowed");
  if (found == read.value->end() || !found->is_array()) return std::nullopt;
  std::vector<AllowedFile> files;
  for (const Json& entry : *found) {
    auto file = allowed_of(entry);
    if (!file) return std::nullopt;
    files.push_back(std::move(*file));
  }
  return files;
}

Status add_entry(AllowedFile file) {
  AllowedList list = read_allowed_list();
  if (list.warning) return Status::failure(*list.warning);
  std::erase_if(list.files, [&](const AllowedFile& known) {
    return known.sha256 == file.sha256 && known.name == file.name;
  });
  if (list.files.size() >= kMostAllowedFiles) {
    return Status::failure("La liste des détections autorisées est pleine");
  }
  list.files.push_back(std::move(file));
  return save_allowed_list(list.files);
}

}  // namespace

Json to_json(const AllowedFile& file) {
  return Json{{"sha256", file.sha256},
              {"size", file.size},
              {"name", file.name},
              {"path", file.path},
              {"allowed_at", file.allowed_at}};
}

std::optional<std::string> allowed_list_file() {
  const auto folder = platform::program_config_folder();
  if (!folder) return std::nullopt;
  return *folder + platform::kPathSeparator + "allowed.json";
}

AllowedList read_allowed_list() {
  AllowedList list;
  const auto path = allowed_list_file();
  if (!path) return list;
  const platform::UserFile file = platform::read_user_file(*path, kLargestAllowedFile);
  if (file.state == platform::UserFileState::Missing) return list;
  if (file.state == platform::UserFileState::Read) {
    if (auto files = parse_allowed(file.content)) {
      list.files = std::move(*files);
      return list;
    }
  }
  list.warning = file.state == platform::UserFileState::NotOwned
                     ? "allowed detections " + *path +
                           " are not yours alone (owned or writable by someone else); ignored"
                     : "allowed detections " + *path + " are damaged; nothing is allowed";
  console::error("⚠ " + *list.warning);
  return list;
}

Status save_allowed_list(const std::vector<AllowedFile>& files) {
  const auto path = allowed_list_file();
  if (!path) return Status::failure("Aucun dossier de configuration");
  Json entries = Json::array();
  for (const AllowedFile& file : files) entries.push_back(to_json(file));
  if (!platform::replace_private_file(*path, {json_text(Json{{"allowed", entries}}) + "\n"})) {
    return Status::failure("Impossible d'enregistrer les détections autorisées: " + *path);
  }
  return {};
}

Expected<AllowedFile> fingerprint_file(const std::string& path) {
  std::string error;
  auto file = platform::NamedFile::open(path, error);
  if (!file) return Expected<AllowedFile>::failure(error);
  platform::Sha256 digest;
  std::array<char, 65536> buffer{};
  std::uint64_t size = 0;
  for (;;) {
    const auto got = file->read(buffer.data(), buffer.size());
    if (!got) return Expected<AllowedFile>::failure("lecture impossible");
    if (*got == 0) break;
    size += *got;
    if (!digest.update(buffer.data(), *got)) return Expected<AllowedFile>::failure("SHA-256");
  }
  const std::string hex = digest.hex_digest();
  if (hex.empty()) return Expected<AllowedFile>::failure("SHA-256");
  return AllowedFile{hex, size, "", escape_path(path), history_now()};
}

bool allows(const AllowedList& list, const AllowedFile& fingerprint, std::string_view name) {
  return std::any_of(list.files.begin(), list.files.end(), [&](const AllowedFile& file) {
    return file.sha256 == fingerprint.sha256 && file.size == fingerprint.size &&
           (file.name.empty() || file.name == name);
  });
}

bool is_allowed(const AllowedList& list, const std::string& path, std::string_view name) {
  if (list.files.empty()) return false;
  const auto fingerprint = fingerprint_file(path);
  return fingerprint && allows(list, *fingerprint, name);
}

bool is_allowed(const std::string& path, std::string_view name) {
  return is_allowed(read_allowed_list(), path, name);
}

Expected<AllowedFile> allow_file(const std::string& path, const std::string& name) {
  auto fingerprint = fingerprint_file(path);
  if (!fingerprint) {
    return Expected<AllowedFile>::failure("Impossible de lire " + escape_path(path) + ": " +
                                          fingerprint.error());
  }
  fingerprint->name = name;
  if (const Status added = add_entry(*fingerprint); !added)
    return Expected<AllowedFile>::failure(added.error());
  return fingerprint;
}

Status allow_fingerprint(AllowedFile file) {
  if (!is_sha256(file.sha256)) return Status::failure("SHA-256 invalide");
  if (file.allowed_at.empty()) file.allowed_at = history_now();
  return add_entry(std::move(file));
}

Status revoke_allowed(const std::string& sha256) {
  AllowedList list = read_allowed_list();
  if (list.warning) return Status::failure(*list.warning);
  const auto removed =
      std::erase_if(list.files, [&](const AllowedFile& known) { return known.sha256 == sha256; });
  if (removed == 0) return Status::failure("Aucune détection autorisée pour " + sha256);
  return save_allowed_list(list.files);
}

}  // namespace brivantor
