#include <array>
#include <unordered_set>
#include <utility>
#include <vector>

#include "commands/disk_map/disk_map.h"
#include "commands/disk_map/ncdu_format.h"
#include "platform/files.h"

namespace brivantor {
namespace {

// Past 2^53 a figure no longer reads back exactly in the page, and no disk holds that much.
constexpr std::uint64_t kLargestFigure = std::uint64_t{1} << 53;
constexpr std::size_t kLongestName = 1024;
constexpr std::size_t kLongestRoot = 4096;
constexpr std::size_t kLongestKey = 64;
constexpr std::size_t kDeepestSkipped = 64;
constexpr std::uint64_t kLatestTime = 253'402'300'799;

// Thrown inside the reader only; read_ncdu turns it into a failure.
struct Refused {
  std::string why;
};

class Input {
 public:
  explicit Input(const ByteSource& source) : source_(source) {}

  int peek() {
    if (at_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[at_]);
  }
  int get() {
    const int c = peek();
    if (c >= 0) ++at_;
    return c;
  }
  int next_token() {
    skip_space();
    return get();
  }
  void skip_space() {
    for (int c = peek(); c == ' ' || c == '\n' || c == '\r' || c == '\t'; c = peek()) ++at_;
  }
  void expect(char wanted, const char* what) {
    if (next_token() != wanted) refuse(std::string("« ") + wanted + " » attendu " + what);
  }
  [[noreturn]] void refuse(const std::string& why) const {
    throw Refused{why + " (octet " + std::to_string(offset_ + at_) + ")"};
  }

 private:
  bool fill() {
    offset_ += end_;
    at_ = end_ = 0;
    const auto got = source_(buffer_.data(), buffer_.size());
    if (!got) throw Refused{"lecture impossible"};
    end_ = *got;
    return end_ > 0;
  }

  const ByteSource& source_;
  std::array<char, 64 * 1024> buffer_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
};

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::uint32_t hex4(Input& in) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = in.get();
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      in.refuse("échappement \\u invalide");
    }
  }
  return value;
}

// A \u escape, a pair of them for a character beyond the first plane; a lone half of a pair
// stands for U+FFFD, as it names no character.
void append_escaped_code(Input& in, std::string& out) {
  std::uint32_t code = hex4(in);
  if (code >= 0xD800 && code < 0xDC00 && in.peek() == '\\') {
    in.get();
    if (in.get() != 'u') in.refuse("échappement \\u invalide");
    const std::uint32_t low = hex4(in);
    code = (low >= 0xDC00 && low < 0xE000) ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                                           : 0xFFFD;
  } else if (code >= 0xD800 && code < 0xE000) {
    code = 0xFFFD;
  }
  append_utf8(out, code);
}

// A string's bytes as written: bytes that are not UTF-8 stay as they are, since they are the
// file's own name.
std::string read_string(Input& in, std::size_t longest) {
  if (in.next_token() != '"') in.refuse("texte attendu");
  std::string out;
  for (;;) {
    const int c = in.get();
    if (c < 0) in.refuse("fin de fichier dans un texte");
    if (c == '"') return out;
    if (c < 0x20) in.refuse("caractère de contrôle dans un texte");
    if (c != '\\') {
      out += static_cast<char>(c);
    } else {
      const int e = in.get();
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += static_cast<char>(e);
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          append_escaped_code(in, out);
          break;
        default:
          in.refuse("échappement invalide dans un texte");
      }
    }
    if (out.size() > longest) in.refuse("texte de plus de " + std::to_string(longest) + " octets");
  }
}

std::string read_number_text(Input& in) {
  in.skip_space();
  std::string text;
  for (int c = in.peek();
       (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
       c = in.peek()) {
    text += static_cast<char>(in.get());
    if (text.size() > 32) in.refuse("nombre trop long");
  }
  if (text.empty()) in.refuse("nombre attendu");
  return text;
}

std::uint64_t read_whole(Input& in, std::uint64_t largest) {
  const std::string text = read_number_text(in);
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') in.refuse("nombre entier positif attendu");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (largest - digit) / 10) in.refuse("nombre trop grand");
    value = value * 10 + digit;
  }
  return value;
}

void expect_word(Input& in, std::string_view rest) {
  for (const char c : rest) {
    if (in.get() != c) in.refuse("valeur invalide");
  }
}

bool read_boolean(Input& in) {
  const int c = in.next_token();
  if (c == 't') {
    expect_word(in, "rue");
    return true;
  }
  if (c == 'f') {
    expect_word(in, "alse");
    return false;
  }
  if (c == 'n') {
    expect_word(in, "ull");
    return false;
  }
  in.refuse("booléen attendu");
}

// Any value, read to its end and dropped: members that later versions may add.
void skip_value(Input& in) {
  std::vector<char> closers;  // what ends each array or object open around the value
  for (;;) {
    in.skip_space();
    const int c = in.peek();
    if (c == '[' || c == '{') {
      in.get();
      if (closers.size() >= kDeepestSkipped) in.refuse("valeur trop imbriquée");
      const char closer = c == '[' ? ']' : '}';
      in.skip_space();
      if (in.peek() != closer) {
        closers.push_back(closer);
        if (closer == '}') {
          read_string(in, kLongestKey);
          in.expect(':', "après une clé");
        }
        continue;
      }
      in.get();
    } else if (c == '"') {
      read_string(in, kLongestRoot);
    } else if (c == 't' || c == 'f' || c == 'n') {
      read_boolean(in);
    } else {
      read_number_text(in);
    }
    // A value ended: the next member follows a comma, or its container ends too.
    for (;;) {
      if (closers.empty()) return;
      const int after = in.next_token();
      if (after == ',') {
        if (closers.back() == '}') {
          read_string(in, kLongestKey);
          in.expect(':', "après une clé");
        }
        break;
      }
      if (after != closers.back()) in.refuse("« , » ou fin attendue");
      closers.pop_back();
    }
  }
}

struct Info {
  std::string name;
  bool named = false;
  std::uint64_t apparent = 0;
  std::uint64_t disk = 0;
  std::optional<std::uint64_t> device;
  std::optional<std::uint64_t> inode;
  bool hard_link = false;
  bool read_error = false;
  bool excluded = false;
};

Info read_info(Input& in, std::size_t longest_name) {
  if (in.next_token() != '{') in.refuse("description d'entrée attendue");
  Info info;
  in.skip_space();
  if (in.peek() == '}') {
    in.get();
  } else {
    for (;;) {
      const std::string key = read_string(in, kLongestKey);
      in.expect(':', "après une clé");
      if (key == "name") {
        info.name = read_string(in, longest_name);
        info.named = true;
      } else if (key == "asize") {
        info.apparent = read_whole(in, kLargestFigure);
      } else if (key == "dsize") {
        info.disk = read_whole(in, kLargestFigure);
      } else if (key == "dev") {
        info.device = read_whole(in, UINT64_MAX);
      } else if (key == "ino") {
        info.inode = read_whole(in, UINT64_MAX);
      } else if (key == "hlnkc") {
        info.hard_link = read_boolean(in);
      } else if (key == "read_error") {
        info.read_error = read_boolean(in);
      } else if (key == "excluded") {
        info.excluded = true;
        skip_value(in);
      } else {
        skip_value(in);
      }
      const int c = in.next_token();
      if (c == '}') break;
      if (c != ',') in.refuse("« , » ou « } » attendu");
    }
  }
  if (!info.named) in.refuse("entrée sans nom");
  return info;
}

void check_entry_name(Input& in, const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    in.refuse("nom d'entrée refusé");
  }
}

void check_root_name(Input& in, const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) in.refuse("nom du dossier refusé");
}

// The folders open on the way down from the top one, and the totals summed below the deepest.
class TreeReader {
 public:
  TreeReader(Input& in, const NcduReadLimits& limits) : in_(in), limits_(limits) {}

  ImportedMap read(ImportedMap map) {
    in_.expect('[', "au début de la liste des entrées");
    Info top = read_info(in_, kLongestRoot);
    check_root_name(in_, top.name);
    map.root_path = top.name;
    open(std::move(top));
    while (!done_) {
      const int c = in_.next_token();
      if (c == ']') {
        close();
      } else if (c == ',') {
        in_.skip_space();
        if (in_.peek() == '[') {
          in_.get();
          Info folder = read_info(in_, kLongestName);
          check_entry_name(in_, folder.name);
          open(std::move(folder));
        } else {
          Info entry = read_info(in_, kLongestName);
          check_entry_name(in_, entry.name);
          add_file(entry);
        }
      } else {
        in_.refuse("« , » ou « ] » attendu");
      }
    }
    map.tree = std::move(tree_);
    map.unreadable = unreadable_;
    map.entries = entries_;
    return map;
  }

 private:
  struct Frame {
    MapNode node;
    std::optional<LargestChildren> children;
    std::uint64_t device = 0;
  };

  void count_entry() {
    if (++entries_ > limits_.entries)
      in_.refuse("plus de " + std::to_string(limits_.entries) + " entrées");
  }

  std::uint64_t device_of(const Info& info) const {
    return info.device.value_or(stack_.empty() ? 0 : stack_.back().device);
  }

  void add_checked(MapNode& parent, const MapNode& child) {
    add_totals(parent, child);
    if (parent.size > kLargestFigure || parent.apparent_size > kLargestFigure)
      in_.refuse("total plus grand qu'un disque");
  }

  void open(Info info) {
    count_entry();
    if (info.read_error) ++unreadable_;
    MapNode own{std::move(info.name), MapKind::Folder, info.disk, info.apparent, 0, 0,
                std::nullopt};
    if (stack_.size() > kMaxMapDepth) {
      // Deeper than any map goes: the folder counts in the deepest one kept.
      ++below_;
      add_checked(stack_.back().node, own);
      return;
    }
    const auto depth = static_cast<std::uint32_t>(stack_.size());
    Frame frame{std::move(own), std::nullopt, device_of(info)};
    if (depth < limits_.depth) frame.children.emplace(limits_.children);
    stack_.push_back(std::move(frame));
  }

  void add_file(const Info& info) {
    count_entry();
    if (info.excluded) return;
    const bool counted =
        !info.hard_link || !info.inode ||
        seen_links_.insert(platform::FileIdentity{device_of(info), *info.inode}).second;
    MapNode file = file_node(info.name, counted ? info.disk : 0, counted ? info.apparent : 0);
    Frame& parent = stack_.back();
    add_checked(parent.node, file);
    if (below_ == 0 && parent.children) parent.children->add(std::move(file));
  }

  void close() {
    if (below_ > 0) {
      --below_;
      return;
    }
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    MapNode node = std::move(frame.node);
    if (frame.children) node.children = std::move(*frame.children).finish();
    if (stack_.empty()) {
      tree_ = std::move(node);
      done_ = true;
      return;
    }
    Frame& parent = stack_.back();
    add_checked(parent.node, node);
    if (parent.children) parent.children->add(std::move(node));
  }

  Input& in_;
  const NcduReadLimits& limits_;
  std::vector<Frame> stack_;
  std::uint64_t below_ = 0;
  std::uint64_t entries_ = 0;
  std::uint64_t unreadable_ = 0;
  std::unordered_set<platform::FileIdentity, platform::FileIdentityHash> seen_links_;
  MapNode tree_;
  bool done_ = false;
};

void read_metadata(Input& in, ImportedMap& map) {
  if (in.next_token() != '{') in.refuse("métadonnées attendues");
  in.skip_space();
  if (in.peek() == '}') {
    in.get();
    return;
  }
  for (;;) {
    const std::string key = read_string(in, kLongestKey);
    in.expect(':', "après une clé");
    in.skip_space();
    if (key == "progname" && in.peek() == '"') {
      map.program = read_string(in, kLongestKey);
    } else if (key == "timestamp" && in.peek() >= '0' && in.peek() <= '9') {
      // A time past the year 9999 is no time a scan was made.
      const std::uint64_t seconds = read_whole(in, INT64_MAX);
      if (seconds <= kLatestTime) map.timestamp = static_cast<std::int64_t>(seconds);
    } else {
      skip_value(in);
    }
    const int c = in.next_token();
    if (c == '}') return;
    if (c != ',') in.refuse("« , » ou « } » attendu");
  }
}

}  // namespace

Expected<ImportedMap> read_ncdu(const ByteSource& source, const NcduReadLimits& limits) {
  Input in(source);
  try {
    in.expect('[', "au début du fichier");
    if (read_whole(in, 10000) != 1) in.refuse("version majeure autre que 1");
    in.expect(',', "après la version");
    read_whole(in, 10000);
    in.expect(',', "après la version");
    ImportedMap map;
    read_metadata(in, map);
    in.expect(',', "après les métadonnées");
    map = TreeReader(in, limits).read(std::move(map));
    in.expect(']', "à la fin du fichier");
    if (in.next_token() != -1) in.refuse("données après la fin");
    return map;
  } catch (const Refused& refused) {
    return Expected<ImportedMap>::failure("Export ncdu refusé : " + refused.why);
  }
}

}  // namespace brivantor
