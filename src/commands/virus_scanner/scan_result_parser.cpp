/*
 * Reads the scan service's JSON answer as a stream of parser events, without first building a tree
 * of values. ScanResultReader follows how deep the parse is and which top-level key it is under,
 * and it copies out only CleanResult, FoundViruses, FileName and FileSize. It stops the parse at
 * the first value of the wrong type, a known field given twice, or nesting past the limit.
 * parse_scan_result runs the reader over the body and turns its first recorded reason into the
 * failure.
 */
#include <set>

#include "commands/virus_scanner/cloud_scan_rules.h"

namespace brivantor::cloud_scan {
namespace {

// The answer comes from the network: it is read event by event, keeping only the four fields and
// refusing nesting deep enough to matter, so no answer can take more than its own size.
constexpr std::size_t kDepthLimit = 64;

enum class Field { Other, CleanResult, FoundViruses, FileName, FileSize };

// Matching is exact and case-sensitive, so "cleanResult" counts as an unknown key and is ignored.
Field field_named(const std::string& key) {
  if (key == "CleanResult") return Field::CleanResult;
  if (key == "FoundViruses") return Field::FoundViruses;
  if (key == "FileName") return Field::FileName;
  if (key == "FileSize") return Field::FileSize;
  return Field::Other;
}

// depth_ is 0 before the root opens, 1 among the root object's members and 2 inside a member's own
// array or object. Any callback that returns false stops the whole parse.
class ScanResultReader final : public nlohmann::json_sax<Json> {
 public:
  std::string error;
  VirusScanResult result;
  bool has_verdict = false;

  bool null() override { return scalar(Kind::Null, {}); }
  bool boolean(bool value) override { return scalar(Kind::Boolean, {}, value); }
  bool number_integer(number_integer_t value) override {
    return scalar(Kind::Integer, {}, false, value);
  }
  bool number_unsigned(number_unsigned_t value) override {
    // Values above INT64_MAX count as Other, so a FileSize of 9223372036854775808 is refused
    // instead of wrapping to a negative number.
    if (value > static_cast<number_unsigned_t>(INT64_MAX)) return scalar(Kind::Other, {});
    return scalar(Kind::Integer, {}, false, static_cast<std::int64_t>(value));
  }
  // Floats are refused for every known field, so a FileSize written as 12.0 fails even though its
  // value is whole.
  bool number_float(number_float_t, const string_t&) override { return scalar(Kind::Other, {}); }
  bool string(string_t& value) override { return scalar(Kind::String, std::move(value)); }
  bool binary(binary_t&) override { return scalar(Kind::Other, {}); }

  // An object under an unknown key is entered and its contents are ignored. Under a known field it
  // is a type error, and inside FoundViruses it is a bad element.
  bool start_object(std::size_t) override {
    if (depth_ == 0) return enter();
    if (in_viruses_ && depth_ == 2) return fail("expected a string in FoundViruses");
    if (depth_ == 1 && field_ != Field::Other) return fail("expected another type for " + key_);
    return enter();
  }
  bool end_object() override { return leave(); }
  // Keys inside nested containers never change field_. Only known fields are checked for
  // duplicates, so an unknown key may repeat.
  bool key(string_t& key) override {
    if (depth_ != 1) return true;
    field_ = field_named(key);
    key_ = key;
    if (field_ != Field::Other && !seen_.insert(key).second) return fail("duplicate field " + key);
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return fail("expected a JSON object");
    if (in_viruses_ && depth_ == 2) return fail("expected a string in FoundViruses");
    // emplace gives an empty list, so [] yields Some([]) while null leaves None.
    if (depth_ == 1 && field_ == Field::FoundViruses) {
      result.found_viruses.emplace();
      in_viruses_ = true;
    } else if (depth_ == 1 && field_ != Field::Other) {
      return fail("expected another type for " + key_);
    }
    return enter();
  }
  // Depth 2 is where any top-level member's array closes, so leaving it always ends the
  // FoundViruses list.
  bool end_array() override {
    if (depth_ == 2) in_viruses_ = false;
    return leave();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (error.empty()) error = e.what();
    return false;
  }

 private:
  enum class Kind { Null, Boolean, Integer, String, Other };

  // Scalars deeper than a member's value are ignored, except the strings of the FoundViruses list.
  bool scalar(Kind kind, std::string text, bool flag = false, std::int64_t number = 0) {
    // A scalar at depth 0 means the root itself is not an object, for example a bare "true".
    if (depth_ == 0) return fail("expected a JSON object");
    if (in_viruses_ && depth_ == 2) {
      if (kind != Kind::String) return fail("expected a string in FoundViruses");
      result.found_viruses->push_back(std::move(text));
      return true;
    }
    if (depth_ != 1) return true;
    switch (field_) {
      case Field::CleanResult:
        if (kind != Kind::Boolean) return fail("expected a boolean for CleanResult");
        result.clean_result = flag;
        has_verdict = true;
        return true;
      case Field::FoundViruses:
        if (kind != Kind::Null) return fail("expected a list or null for FoundViruses");
        return true;
      case Field::FileName:
        if (kind == Kind::String) result.file_name = std::move(text);
        // The || chain calls fail only when the type is neither text nor null. A null FileName
        // leaves the optional empty.
        return kind == Kind::String || kind == Kind::Null || fail("expected text for FileName");
      case Field::FileSize:
        if (kind == Kind::Integer) result.file_size = number;
        return kind == Kind::Integer || kind == Kind::Null ||
               fail("expected an integer for FileSize");
      case Field::Other:
        return true;
    }
    return true;
  }

  bool enter() {
    // Objects and arrays both count toward the limit, so the 65th nested container stops the
    // parse.
    if (++depth_ > kDepthLimit) return fail("nesting too deep");
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }
  // Only the first reason is kept, so the error names the earliest problem.
  bool fail(std::string reason) {
    if (error.empty()) error = std::move(reason);
    return false;
  }

  std::size_t depth_ = 0;
  Field field_ = Field::Other;
  std::string key_;
  bool in_viruses_ = false;
  std::set<std::string> seen_;
};

}  // namespace

Expected<VirusScanResult> parse_scan_result(std::string_view body) {
  ScanResultReader reader;
  // Strict mode makes text after the root value an error, and comments are not accepted.
  const bool parsed = Json::sax_parse(body.begin(), body.end(), &reader,
                                      nlohmann::detail::input_format_t::json, true, false);
  if (!parsed || !reader.error.empty()) {
    // The parser can fail without the reader recording a reason, so a fixed fallback text is used.
    return Expected<VirusScanResult>::failure(reader.error.empty() ? "unreadable answer"
                                                                   : reader.error);
  }
  // CleanResult is the only required field, so {"FoundViruses":null} fails here even though it is
  // well formed.
  if (!reader.has_verdict) return Expected<VirusScanResult>::failure("missing field CleanResult");
  return reader.result;
}

}  // namespace brivantor::cloud_scan
