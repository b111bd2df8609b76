#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json.h"

namespace brivantor {

// A path is text as answers write it (`escape_path`), decoded back to the file's own bytes.
// A RecordList is a sequence of maps handed to the command as JSON; the command reads their fields.
enum class ArgType { Text, U32, Boolean, TextList, Path, PathList, RecordList };

struct ArgSpec {
  std::string key;
  ArgType type;
  bool required = true;
  // The texts a Text argument may take; any text when empty. Front ends read them from here.
  std::vector<std::string> choices = {};
};

// Decoded arguments of one call. Accessors are only used for keys the command declared, so a
// missing required key cannot reach them.
class Args {
 public:
  using Value = std::variant<std::string, std::uint32_t, bool, std::vector<std::string>, Json>;

  void set(const std::string& key, Value value) { values_[key] = std::move(value); }

  const std::string& text(const std::string& key) const;
  std::uint32_t u32(const std::string& key) const;
  bool boolean(const std::string& key) const;
  const std::vector<std::string>& texts(const std::string& key) const;
  const Json& records(const std::string& key) const;
  std::optional<std::string> optional_text(const std::string& key) const;
  // Nullopt when the optional key was absent or null.
  std::optional<std::uint32_t> optional_u32(const std::string& key) const;
  std::optional<bool> optional_boolean(const std::string& key) const;
  std::optional<std::vector<std::string>> optional_texts(const std::string& key) const;

 private:
  std::map<std::string, Value> values_;
};

struct DecodeResult {
  Args args;
  std::optional<std::string> error;
};

// Decodes `object` against `specs` in their order; the first failing argument decides the error.
DecodeResult decode_args(const std::string& command, const std::vector<ArgSpec>& specs,
                         const Json& object);

}  // namespace brivantor
