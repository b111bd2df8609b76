#include <memory>
#include <utility>

#include "commands/disk_map/disk_map.h"
#include "commands/disk_map/map_packing.h"
#include "commands/disk_map/ncdu_format.h"
#include "platform/named_file.h"

namespace brivantor {
namespace {

// An export of 20 million entries runs near 1.5 GB unpacked; past these the file is refused
// rather than read for minutes.
constexpr std::uint64_t kLargestImportFile = std::uint64_t{1} << 30;
constexpr std::uint64_t kLargestUnpacked = std::uint64_t{4} << 30;
constexpr std::uint64_t kMostEntries = 20'000'000;

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::optional<std::string> from_base64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '=') --end;
  if (text.size() - end > 2) return std::nullopt;
  for (std::size_t i = 0; i < end; ++i) {
    const int value = base64_value(text[i]);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return out;
}

ByteSource from_bytes(std::shared_ptr<const std::string> bytes) {
  auto at = std::make_shared<std::size_t>(0);
  return [bytes, at](char* buffer, std::size_t capacity) -> std::optional<std::size_t> {
    const std::size_t count = std::min(capacity, bytes->size() - *at);
    std::copy_n(bytes->data() + *at, count, buffer);
    *at += count;
    return count;
  };
}

// The file's first bytes, read ahead to tell how it is packed, then handed out again first.
std::pair<std::string, ByteSource> with_start_read(ByteSource raw) {
  auto start = std::make_shared<std::string>(4, '\0');
  std::size_t filled = 0;
  while (filled < start->size()) {
    const auto got = raw(start->data() + filled, start->size() - filled);
    if (!got || *got == 0) break;
    filled += *got;
  }
  start->resize(filled);
  auto handed = std::make_shared<std::size_t>(0);
  ByteSource chained = [raw = std::move(raw), start, handed](
                           char* buffer, std::size_t capacity) -> std::optional<std::size_t> {
    if (*handed < start->size()) {
      const std::size_t count = std::min(capacity, start->size() - *handed);
      std::copy_n(start->data() + *handed, count, buffer);
      *handed += count;
      return count;
    }
    return raw(buffer, capacity);
  };
  return {*start, std::move(chained)};
}

Expected<ByteSource> raw_source(const MapImportRequest& request) {
  if (request.content) {
    if (request.content->size() / 4 * 3 > kLargestImportFile)
      return Expected<ByteSource>::failure(ErrorCode::TooLarge, "Fichier trop volumineux");
    auto bytes = from_base64(*request.content);
    if (!bytes)
      return Expected<ByteSource>::failure(ErrorCode::InvalidArgument, "Contenu illisible");
    return from_bytes(std::make_shared<const std::string>(std::move(*bytes)));
  }
  if (!request.file)
    return Expected<ByteSource>::failure(ErrorCode::InvalidArgument, "Aucun fichier donné");
  std::string error;
  auto opened = platform::NamedFile::open(*request.file, error);
  if (!opened) {
    return Expected<ByteSource>::failure(ErrorCode::NotFound,
                                         "Introuvable : " + utf8_lossy(*request.file),
                                         {utf8_lossy(*request.file)});
  }
  if (opened->size() > kLargestImportFile)
    return Expected<ByteSource>::failure(ErrorCode::TooLarge, "Fichier trop volumineux");
  auto file = std::make_shared<platform::NamedFile>(std::move(*opened));
  return ByteSource(
      [file](char* buffer, std::size_t capacity) { return file->read(buffer, capacity); });
}

}  // namespace

MapImportRequest map_import_request(const Args& args) {
  MapImportRequest request;
  request.file = args.optional_text("file");
  request.content = args.optional_text("content");
  request.depth = std::min(args.optional_u32("depth").value_or(request.depth), kMaxMapDepth);
  request.children = args.optional_u32("children").value_or(request.children);
  return request;
}

Answer import_disk_map(const MapImportRequest& request) {
  auto raw = raw_source(request);
  if (!raw) return Answer::fail(raw);
  auto [start, chained] = with_start_read(std::move(*raw));
  auto source = unpacked(packing_of_start(start), std::move(chained), kLargestUnpacked);
  if (!source) return Answer::fail(source);
  auto read = read_ncdu(*source, NcduReadLimits{kMostEntries, request.depth, request.children});
  if (!read) return Answer::fail(read);
  ImportedMap& map = *read;
  map.tree.name = map.root_path;
  drop_unseen_children(map.tree);
  return Answer::ok(
      Json{{"root_path", escape_path(map.root_path)},
           {"status", "completed"},
           {"unreadable", map.unreadable},
           {"tree", to_json(map.tree)},
           {"previous", nullptr},
           {"imported", true},
           {"source",
            {{"program", map.program.empty() ? Json(nullptr) : Json(utf8_lossy(map.program))},
             {"time", map.timestamp ? Json(rfc3339_utc(*map.timestamp, 0)) : Json(nullptr)},
             {"entries", map.entries}}}});
}

}  // namespace brivantor
