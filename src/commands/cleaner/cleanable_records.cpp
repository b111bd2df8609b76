#include "commands/cleaner/cleanable_records.h"

#include "commands/cleaner/cleaner_walk.h"

namespace brivantor::cleaning {
void CleanableRecords::add(std::string_view path_text, std::uint64_t size,
                           std::string_view category, std::string_view cleaner,
                           std::int64_t modified_seconds, std::uint32_t modified_nanoseconds) {
  if (runs_.empty() || runs_.back().key != category || runs_.back().cleaner != cleaner) {
    runs_.push_back({records_.size(), std::string(category), std::string(cleaner)});
  }
  records_.push_back(pack_file(paths_, path_text, size, modified_seconds, modified_nanoseconds));
}

template <typename Visit>
void CleanableRecords::for_each(Visit&& visit) const {
  std::size_t run = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    while (run + 1 < runs_.size() && runs_[run + 1].first <= i) ++run;
    visit(records_[i], std::string_view(runs_[run].key), std::string_view(runs_[run].cleaner));
  }
}

void CleanableRecords::write_json(JsonOut& out) const {
  out.raw("[");
  bool first = true;
  for_each([&](const PackedFile& record, std::string_view category, std::string_view cleaner) {
    out.raw(first ? "{\"path\":" : ",{\"path\":");
    first = false;
    out.string(record.path());
    out.raw(",\"size\":").number(record.size).raw(",\"category\":").string(category);
    out.raw(",\"modified\":\"")
        .raw(rfc3339_utc(record.modified_seconds, record.modified_nanoseconds))
        .raw("\",\"cleaner\":")
        .string(cleaner)
        .raw("}");
  });
  out.raw("]");
}

Json CleanableRecords::to_json() const {
  Json list = Json::array();
  for_each([&](const PackedFile& record, std::string_view category, std::string_view cleaner) {
    list.push_back(cleanable_file_json(std::string(record.path()), record.size, category, cleaner,
                                       record.modified_seconds, record.modified_nanoseconds));
  });
  return list;
}

}  // namespace brivantor::cleaning
