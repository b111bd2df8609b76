/*
 * Stores decoded command arguments in a map of variants and reads them back by type. decode_args
 * checks a JSON object against ArgSpecs in order and stores each value only once it has decoded.
 * Its error texts describe the offending JSON value, for example "invalid type: boolean `true`,
 * expected a string".
 */
#include "core/args.h"

#include <algorithm>
#include <limits>

namespace brivantor {

// at throws std::out_of_range for an absent key, and std::get throws std::bad_variant_access when
// the stored type differs.
const std::string& Args::text(const std::string& key) const {
  return std::get<std::string>(values_.at(key));
}

std::uint32_t Args::u32(const std::string& key) const {
  return std::get<std::uint32_t>(values_.at(key));
}

bool Args::boolean(const std::string& key) const { return std::get<bool>(values_.at(key)); }

const std::vector<std::string>& Args::texts(const std::string& key) const {
  return std::get<std::vector<std::string>>(values_.at(key));
}

const Json& Args::records(const std::string& key) const { return std::get<Json>(values_.at(key)); }

// Only an absent key gives nullopt. A key stored with another type still throws.
std::optional<std::string> Args::optional_text(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return std::get<std::string>(found->second);
}

std::optional<std::uint32_t> Args::optional_u32(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return std::get<std::uint32_t>(found->second);
}

std::optional<bool> Args::optional_boolean(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return std::get<bool>(found->second);
}

std::optional<std::vector<std::string>> Args::optional_texts(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return std::get<std::vector<std::string>>(found->second);
}

namespace {

// How a JSON value that does not fit is described in the error text.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + json_text(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// The system cuts a path at its first NUL, so a text holding one names a different file than
// the one the caller meant.
constexpr std::string_view kTextWithoutNul = "a string without NUL characters";

std::optional<std::string> text_without_nul(const Json& value) {
  // Callers check is_string first, because get_ref throws for any other type.
  const auto& text = value.get_ref<const std::string&>();
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

std::string nul_reason(const Json& value) {
  return "invalid value: " + describe(value) + ", expected " + std::string(kTextWithoutNul);
}

// {"a", "b"} gives "a, b".
std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += (all.empty() ? "" : ", ") + text;
  return all;
}

// value is set on success, and reason holds the error text otherwise.
struct Decoded {
  std::optional<Args::Value> value;
  std::string reason;
};

// A path's escapes can spell a NUL byte too, so the check follows the decoding.
Decoded decode_path(const Json& value) {
  if (!value.is_string()) return {std::nullopt, invalid_type(value, "a string")};
  // The NUL check runs on the decoded bytes, because escapes in the raw text can encode a NUL.
  std::string bytes = unescape_path(value.get_ref<const std::string&>());
  if (bytes.find('\0') != std::string::npos) return {std::nullopt, nul_reason(value)};
  return {std::move(bytes), {}};
}

Decoded decode_value(ArgType type, const Json& value) {
  switch (type) {
    case ArgType::Path:
      return decode_path(value);
    case ArgType::PathList: {
      if (!value.is_array()) return {std::nullopt, invalid_type(value, "a sequence")};
      std::vector<std::string> paths;
      paths.reserve(value.size());
      for (const Json& element : value) {
        Decoded path = decode_path(element);
        // The first bad element's reason stands for the whole list, and later elements are not
        // read.
        if (!path.value) return path;
        paths.push_back(std::get<std::string>(std::move(*path.value)));
      }
      return {std::move(paths), {}};
    }
    case ArgType::RecordList:
      // Only the element types are checked. The array is kept unchanged for the command to read.
      if (!value.is_array()) return {std::nullopt, invalid_type(value, "a sequence")};
      for (const Json& element : value) {
        if (!element.is_object()) return {std::nullopt, invalid_type(element, "a map")};
      }
      return {value, {}};
    case ArgType::Text:
      if (!value.is_string()) return {std::nullopt, invalid_type(value, "a string")};
      if (auto text = text_without_nul(value)) return {std::move(*text), {}};
      return {std::nullopt, nul_reason(value)};
    case ArgType::Boolean:
      if (value.is_boolean()) return {value.get<bool>(), {}};
      return {std::nullopt, invalid_type(value, "a boolean")};
    case ArgType::U32:
      // Signed and unsigned JSON integers both pass here. 4294967296 and -1 get "invalid value",
      // and a float such as 3.0 gets "invalid type".
      if (value.is_number_integer()) {
        const bool negative = !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
        if (!negative && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
          return {static_cast<std::uint32_t>(value.get<std::uint64_t>()), {}};
        }
        return {std::nullopt, "invalid value: integer `" + value.dump() + "`, expected u32"};
      }
      return {std::nullopt, invalid_type(value, "u32")};
    case ArgType::TextList: {
      if (!value.is_array()) return {std::nullopt, invalid_type(value, "a sequence")};
      std::vector<std::string> texts;
      texts.reserve(value.size());
      for (const Json& element : value) {
        if (!element.is_string()) return {std::nullopt, invalid_type(element, "a string")};
        auto text = text_without_nul(element);
        if (!text) return {std::nullopt, nul_reason(element)};
        texts.push_back(std::move(*text));
      }
      return {std::move(texts), {}};
    }
  }
  // Reached only for an ArgType value outside its enumerators.
  return {std::nullopt, "unknown argument type"};
}

}  // namespace

DecodeResult decode_args(const std::string& command, const std::vector<ArgSpec>& specs,
                         const Json& object) {
  DecodeResult result;
  if (!object.is_object()) {
    result.error = "invalid args for command `" + command +
                   "`: " + invalid_type(object, "a map of named arguments");
    return result;
  }
  for (const ArgSpec& spec : specs) {
    const auto found = object.find(spec.key);
    const bool missing = found == object.end();
    // An optional key that is absent or null is left unset, so the optional accessors return
    // nullopt. A required key given as null still goes on to decoding and fails on its type.
    if (!spec.required && (missing || found->is_null())) continue;
    if (missing) {
      result.error = "command " + command + " missing required key " + spec.key;
      return result;
    }
    Decoded decoded = decode_value(spec.type, *found);
    // Choices are compared as strings, so a spec with choices must be of a type that decodes to
    // text.
    if (decoded.value && !spec.choices.empty() &&
        std::find(spec.choices.begin(), spec.choices.end(),
                  std::get<std::string>(*decoded.value)) == spec.choices.end()) {
      // The reason describes the JSON as sent, not the decoded value.
      decoded = {std::nullopt, "invalid value: " + describe(*found) + ", expected one of " +
                                   joined(spec.choices)};
    }
    if (!decoded.value) {
      result.error =
          "invalid args `" + spec.key + "` for command `" + command + "`: " + decoded.reason;
      return result;
    }
    // The error is returned as soon as any argument fails, so only the arguments before it are
    // stored.
    result.args.set(spec.key, std::move(*decoded.value));
  }
  return result;
}

}  // namespace brivantor
