#include "commands/analyzer/large_file_records.h"

#include <algorithm>

#include "commands/analyzer/large_files.h"

namespace brivantor {

void LargeFileRecords::add(std::string_view path_text, std::uint64_t size,
                           std::int64_t modified_seconds, std::uint32_t modified_nanoseconds) {
  records_.push_back({paths_.keep(path_text).data(), size, modified_seconds,
                      static_cast<std::uint32_t>(path_text.size()), modified_nanoseconds});
}

void LargeFileRecords::rank(std::uint32_t limit) {
  std::stable_sort(records_.begin(), records_.end(),
                   [](const Record& a, const Record& b) { return a.size > b.size; });
  if (records_.size() > limit) records_.resize(limit);
}

void LargeFileRecords::write_json(JsonOut& out) const {
  out.raw("[");
  bool first = true;
  for (const Record& record : records_) {
    out.raw(first ? "{\"path\":" : ",{\"path\":");
    first = false;
    out.string(std::string_view(record.path, record.path_length));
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
  for (const Record& record : records_) {
    list.push_back(brivantor::to_json(LargeFile{
        std::string(record.path, record.path_length), record.size, size_in_megabytes(record.size),
        rfc3339_utc(record.modified_seconds, record.modified_nanoseconds)}));
  }
  return list;
}

}  // namespace brivantor
