#include "commands/cleaner/cleanable_records.h"

#include <cstring>

#include "commands/cleaner/cleaner_walk.h"

namespace brivantor::cleaning {
namespace {
constexpr std::size_t kBlockBytes = 1 << 20;
}

const char* CleanableRecords::keep(std::string_view text) {
  if (text.size() > block_left_) {
    // A path longer than a block (a deep tree) gets a block of its own.
    const std::size_t bytes = std::max(kBlockBytes, text.size());
    blocks_.push_back(std::make_unique<char[]>(bytes));
    block_at_ = blocks_.back().get();
    block_left_ = bytes;
  }
  char* at = block_at_;
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  block_at_ += text.size();
  block_left_ -= text.size();
  return at;
}

void CleanableRecords::add(std::string_view path_text, std::uint64_t size,
                           std::string_view category, std::int64_t modified_seconds,
                           std::uint32_t modified_nanoseconds) {
  if (runs_.empty() || runs_.back().key != category) {
    runs_.push_back({records_.size(), std::string(category)});
  }
  records_.push_back({keep(path_text), size, modified_seconds,
                      static_cast<std::uint32_t>(path_text.size()), modified_nanoseconds});
}

template <typename Visit>
void CleanableRecords::for_each(Visit&& visit) const {
  std::size_t run = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    while (run + 1 < runs_.size() && runs_[run + 1].first <= i) ++run;
    visit(records_[i], std::string_view(runs_[run].key));
  }
}

void CleanableRecords::write_json(JsonOut& out) const {
  out.raw("[");
  bool first = true;
  for_each([&](const Record& record, std::string_view category) {
    out.raw(first ? "{\"path\":" : ",{\"path\":");
    first = false;
    out.string(std::string_view(record.path, record.path_length));
    out.raw(",\"size\":").number(record.size).raw(",\"category\":").string(category);
    out.raw(",\"modified\":\"")
        .raw(rfc3339_utc(record.modified_seconds, record.modified_nanoseconds))
        .raw("\"}");
  });
  out.raw("]");
}

Json CleanableRecords::to_json() const {
  Json list = Json::array();
  for_each([&](const Record& record, std::string_view category) {
    list.push_back(cleanable_file_json(std::string(record.path, record.path_length), record.size,
                                       category, record.modified_seconds,
                                       record.modified_nanoseconds));
  });
  return list;
}

}  // namespace brivantor::cleaning
