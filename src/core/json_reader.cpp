#include "core/json_reader.h"

#include <unordered_map>
#include <vector>

namespace brivantor {
namespace {

// Builds the value through the library's event interface: the library's own tree builder
// inserts each key with a linear search of the object, which is quadratic on a large object.
class TreeBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  TreeBuilder(std::size_t max_depth, std::string_view raw_member)
      : max_depth_(max_depth), raw_member_(raw_member) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(number_integer_t value) {
    return put_number(Json(value), std::to_string(value));
  }
  bool number_unsigned(number_unsigned_t value) {
    return put_number(Json(value), std::to_string(value));
  }
  bool number_float(number_float_t value, const string_t& text) {
    return put_number(Json(value), text);
  }
  bool string(string_t& value) { return put(Json(std::move(value))); }
  bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    pending_key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  Json take_root() { return std::move(root_); }
  const std::string& error() const { return error_; }
  bool too_deep() const { return too_deep_; }
  bool repeated_key() const { return repeated_key_; }
  std::optional<std::string> take_raw() { return std::move(raw_text_); }

 private:
  struct Level {
    Json* container;
    std::unordered_map<std::string, std::size_t> index;  // objects only: key to position
  };

  // Places a value where the parser stands and returns where it now lives.
  Json* place(Json&& value) {
    if (at_raw_member()) raw_text_.reset();
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& level = stack_.back();
    if (level.container->is_array()) {
      auto& array = level.container->get_ref<Json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    auto& object = level.container->get_ref<Json::object_t&>();
    const auto [at, added] = level.index.try_emplace(pending_key_, object.size());
    if (!added) {
      repeated_key_ = true;
      auto& member = (object.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
      member = std::move(value);
      return &member;
    }
    object.emplace_back(std::move(pending_key_), std::move(value));
    return &object.back().second;
  }

  bool put(Json&& value) {
    place(std::move(value));
    return true;
  }

  bool open(Json&& container) {
    if (stack_.size() >= max_depth_) {
      error_ = "JSON nested deeper than " + std::to_string(max_depth_) + " levels";
      too_deep_ = true;
      return false;
    }
    Json* placed = place(std::move(container));
    stack_.push_back({placed, {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  bool at_raw_member() const {
    return !raw_member_.empty() && stack_.size() == 1 && stack_.back().container->is_object() &&
           pending_key_ == raw_member_;
  }

  bool put_number(Json&& value, const std::string& text) {
    const bool raw = at_raw_member();
    place(std::move(value));
    if (raw) raw_text_ = text;
    return true;
  }

  std::size_t max_depth_;
  std::string_view raw_member_;
  Json root_;
  std::vector<Level> stack_;
  std::string pending_key_;
  std::string error_;
  bool too_deep_ = false;
  bool repeated_key_ = false;
  std::optional<std::string> raw_text_;
};

}  // namespace

JsonRead read_json(std::string_view text, std::string_view raw_member, std::size_t max_depth) {
  TreeBuilder builder(max_depth, raw_member);
  JsonRead read;
  const bool ok = Json::sax_parse(text, &builder);
  if (!ok) {
    read.error = builder.error().empty() ? "malformed JSON" : builder.error();
    read.too_deep = builder.too_deep();
    return read;
  }
  read.value = builder.take_root();
  read.repeated_key = builder.repeated_key();
  read.raw_member_text = builder.take_raw();
  return read;
}

}  // namespace brivantor
