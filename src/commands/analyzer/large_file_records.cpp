#include "commands/analyzer/large_file_records.h"

#include <algorithm>

#include "commands/analyzer/large_files.h"

namespace brivantor {

void LargeFileRecords::add(std::string_view path_text, std::uint64_t size,
                           std::int64_t modified_seconds, std::uint32_t modified_nanoseconds) {
  if (limit_ == 0) return;
  records_.push_back(pack_file(paths_, path_text, size, modified_seconds, modified_nanoseconds));
  // Ranking at twice the limit keeps the cost of a file constant on average and the list within
  // twice the files it answers, whatever the walk meets.
  if (records_.size() >= 2 * std::size_t{limit_}) compact();
}

void LargeFileRecords::rank() {
  // Ranked lists stay ranked among themselves: the sort is stable, so equals keep their arrival.
  std::stable_sort(records_.begin(), records_.end(),
                   [](const PackedFile& a, const PackedFile& b) { return a.size > b.size; });
  if (records_.size() > limit_) records_.resize(limit_);
}

void LargeFileRecords::compact() {
  rank();
  TextArena kept;
  for (PackedFile& record : records_) {
    record = pack_file(kept, record.path(), record.size, record.modified_seconds,
                       record.modified_nanoseconds);
  }
  paths_ = std::move(kept);
}

void LargeFileRecords::write_json(JsonOut& out) const {
  out.raw("[");
  bool first = true;
  for (const PackedFile& record : records_) {
    out.raw(first ? "{\"path\":" : ",{\"path\":");
    first = false;
    out.string(record.path());
    out.raw(",\"size\":").number(record.size);
    out.raw(",\"size_mb\":").number(size_in_megabytes(record.size));
    out.raw(",\"modified\":\"")
        .raw(rfc3339_utc(record.modified_seconds, record.modified_nanoseconds))
        .raw("\"}");
  }
  out.raw("]");
}

Json LargeFileRecords::to_json() const {
  Json list = Json::array();
  for (const PackedFile& record : records_) {
    list.push_back(brivantor::to_json(
        LargeFile{std::string(record.path()), record.size, size_in_megabytes(record.size),
                  rfc3339_utc(record.modified_seconds, record.modified_nanoseconds)}));
  }
  return list;
}

}  // namespace brivantor
