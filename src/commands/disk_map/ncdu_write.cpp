#include <string>

#include "commands/disk_map/ncdu_format.h"

namespace brivantor {
namespace {

// A name as a JSON string of its own bytes: ncdu reads bytes that are not UTF-8 back as they
// were, so only quotes, backslashes and control characters are escaped.
void append_name(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_info(std::string& out, std::string_view name, std::uint64_t apparent,
                 std::uint64_t disk) {
  out += "{\"name\":";
  append_name(out, name);
  out += ",\"asize\":" + std::to_string(apparent) + ",\"dsize\":" + std::to_string(disk) + "}";
}

std::uint64_t less_or_zero(std::uint64_t total, std::uint64_t part) {
  return total > part ? total - part : 0;
}

class Writer {
 public:
  explicit Writer(const std::function<bool(std::string_view)>& out) : out_(out) {}

  bool folder(const MapNode& node, std::string_view name) {
    std::uint64_t children_disk = 0;
    std::uint64_t children_apparent = 0;
    if (node.children) {
      for (const MapNode& child : *node.children) {
        if (child.kind == MapKind::Rest) continue;
        children_disk += child.size;
        children_apparent += child.apparent_size;
      }
    }
    buffer_ += '[';
    append_info(buffer_, name, less_or_zero(node.apparent_size, children_apparent),
                less_or_zero(node.size, children_disk));
    if (node.children) {
      for (const MapNode& child : *node.children) {
        if (child.kind == MapKind::Rest) continue;
        buffer_ += ",\n";
        if (child.kind == MapKind::Folder) {
          if (!folder(child, child.name)) return false;
        } else {
          append_info(buffer_, child.name, child.apparent_size, child.size);
        }
        if (!flush_when_full()) return false;
      }
    }
    buffer_ += ']';
    return true;
  }

  bool text(std::string_view piece) {
    buffer_ += piece;
    return flush_when_full();
  }

  bool flush() {
    if (buffer_.empty()) return true;
    const bool written = out_(buffer_);
    buffer_.clear();
    return written;
  }

 private:
  bool flush_when_full() { return buffer_.size() < kPiece || flush(); }

  static constexpr std::size_t kPiece = 64 * 1024;
  const std::function<bool(std::string_view)>& out_;
  std::string buffer_;
};

}  // namespace

bool write_ncdu(const MapNode& tree, std::string_view root_path, std::int64_t timestamp,
                const std::function<bool(std::string_view)>& out) {
  Writer writer(out);
  return writer.text("[1,2,{\"progname\":\"brivantor\",\"timestamp\":" + std::to_string(timestamp) +
                     "},\n") &&
         writer.folder(tree, root_path) && writer.text("]\n") && writer.flush();
}

}  // namespace brivantor
