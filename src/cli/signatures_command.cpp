#include "cli/signatures_command.h"

#include <cstdio>
#include <mutex>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "core/event_names.h"

namespace brivantor::cli {
namespace {

// freshclam says 1 when the signatures were already the newest.
constexpr std::uint64_t kUpToDate = 1;

std::string text_of(const Json& value) {
  return value.is_string() ? printable(value.get<std::string>()) : "";
}

bool flag(const Json& set, std::string_view key) {
  return field(set, key).is_boolean() && field(set, key).get<bool>();
}

// Writes the updater's output as it comes, for a person watching it.
class PassThrough final : public EventSink {
 public:
  explicit PassThrough(bool json) : json_(json) {}
  void send(std::string_view name, const Json& payload) override {
    if (json_ || name != events::kSignatureUpdateOutput) return;
    if (!field(payload, "text").is_string()) return;
    // The updater draws its progress with carriage returns; any other control character (an
    // escape sequence from a hostile mirror's text) is dropped.
    std::string shown;
    for (const char c : field(payload, "text").get<std::string>()) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 || c == '\n' || c == '\r' || c == '\t') shown += byte == 0x7f ? '?' : c;
    }
    std::lock_guard lock(mutex_);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
  }

 private:
  bool json_;
  std::mutex mutex_;
};

// Which set was passed over, and why, before the one in use.
std::vector<std::string> refused_lines(const Json& set) {
  std::vector<std::string> lines;
  const Json& refused = field(set, "refused");
  if (!refused.is_array()) return lines;
  for (const Json& passed : refused) {
    const std::string origin = text_of(field(passed, "origin"));
    const std::string_view key = origin == "system"     ? "signatures.refused_system"
                                 : origin == "packaged" ? "signatures.refused_packaged"
                                                        : "signatures.refused_user";
    lines.push_back(
        message(key, {text_of(field(passed, "folder")), text_of(field(passed, "error"))}));
  }
  return lines;
}

}  // namespace

std::vector<std::string> signature_lines(const Json& set) {
  const std::string folder = text_of(field(set, "folder"));
  const std::string origin = text_of(field(set, "origin"));
  const bool system = origin == "system";
  std::vector<std::string> lines = refused_lines(set);
  lines.push_back(message(system                 ? "signatures.system"
                          : origin == "packaged" ? "signatures.packaged"
                                                 : "signatures.user",
                          {folder}));
  const std::string age = std::to_string(count_in(field(set, "age_days")));
  if (field(set, "version").is_number()) {
    lines.push_back(
        message("signatures.version", {std::to_string(count_in(field(set, "version"))),
                                       text_of(field(set, "built_at")).substr(0, 10), age}));
  }
  if (flag(set, "test_only")) {
    lines.push_back(message("signatures.test_only"));
  } else if (flag(set, "stale")) {
    lines.push_back(message(system ? "signatures.stale_system" : "signatures.stale_user", {age}));
  } else if (!field(set, "version").is_number()) {
    lines.back() = message("signatures.none", {folder});
  }
  return lines;
}

std::vector<std::string> signature_lines(const CommandSurface& surface) {
  const Answer set = call_and_wait(surface, "get_signature_set_cmd");
  return set.is_ok() ? signature_lines(set.value()) : std::vector<std::string>{};
}

int run_update(const CommandSurface& surface, const PeopleOutput& out) {
  const Answer before = call_and_wait(surface, "get_signature_set_cmd");
  if (!out.json && before.is_ok()) {
    write_line(stdout, message("update.running", {text_of(field(before.value(), "user_folder"))}));
  }
  PassThrough output(out.json);
  const Answer answer =
      start_call(surface, "update_signatures_cmd", Json{{"showProgress", out.terminal}}, output)
          .get();
  const int code = print_answer(answer, out, [](const Json& result) {
    const std::string outcome = text_of(field(result, "outcome"));
    const std::string folder = text_of(field(result, "folder"));
    const Json& set = field(result, "signatures");
    if (outcome == "updated") {
      write_line(stdout, message("update.updated", {folder}));
    } else if (count_in(field(result, "exit_code")) == kUpToDate) {
      write_line(stdout, message("update.up_to_date", {folder}));
    } else {
      write_line(stdout, message("update.unchanged",
                                 {std::to_string(count_in(field(result, "exit_code")))}));
    }
    print_lines(signature_lines(set));
  });
  if (code != 0) return code;
  const Json& result = answer.value();
  const bool failed = text_of(field(result, "outcome")) == "not_updated" &&
                      count_in(field(result, "exit_code")) != kUpToDate;
  return failed ? 1 : 0;
}

}  // namespace brivantor::cli
