#include "commands/disk_analysis/file_type_records.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace brivantor {
namespace {
constexpr std::size_t kFirstTableLength = 64;
}

Json to_json(const FileTypeStats& stats) {
  return Json{{"extension", stats.extension},
              {"count", stats.count},
              {"total_size", stats.total_size},
              {"percentage", stats.percentage}};
}

double share_percentage(std::uint64_t size, std::uint64_t sum) {
  return sum == 0 ? std::numeric_limits<double>::quiet_NaN()
                  : static_cast<double>(size) / static_cast<double>(sum) * 100.0;
}

std::size_t FileTypeRecords::slot_of(std::string_view extension) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(extension)&mask;
  while (slots_[slot] != 0 && records_[slots_[slot] - 1].text() != extension) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void FileTypeRecords::grow_table() {
  slots_.assign(std::max(kFirstTableLength, slots_.size() * 2), 0);
  for (std::size_t i = 0; i < records_.size(); ++i) {
    slots_[slot_of(records_[i].text())] = static_cast<std::uint32_t>(i + 1);
  }
}

void FileTypeRecords::add(std::string_view extension, std::uint64_t size) {
  // At most half full, so a search meets a free slot soon.
  if (2 * (records_.size() + 1) > slots_.size()) grow_table();
  const std::size_t slot = slot_of(extension);
  if (slots_[slot] == 0) {
    const std::string_view kept = extensions_.keep(extension);
    records_.push_back({kept.data(), static_cast<std::uint32_t>(kept.size()), 0, 0});
    slots_[slot] = static_cast<std::uint32_t>(records_.size());
  }
  Record& record = records_[slots_[slot] - 1];
  ++record.count;
  record.total_size += size;
  size_sum_ += size;
}

FileTypeStats FileTypeRecords::stats_of(const Record& record) const {
  return {std::string(record.text()), record.count, record.total_size,
          share_percentage(record.total_size, size_sum_)};
}

bool FileTypeRecords::contains(std::string_view extension) const {
  return !slots_.empty() && slots_[slot_of(extension)] != 0;
}

FileTypeStats FileTypeRecords::at(std::string_view extension) const {
  if (!contains(extension)) throw std::out_of_range("no files of this extension were counted");
  return stats_of(records_[slots_[slot_of(extension)] - 1]);
}

std::vector<const FileTypeRecords::Record*> FileTypeRecords::in_byte_order() const {
  // Pointers, not record numbers: the sort then never pays for finding a record in the deque.
  std::vector<const Record*> order;
  order.reserve(records_.size());
  for (const Record& record : records_) order.push_back(&record);
  std::sort(order.begin(), order.end(),
            [](const Record* a, const Record* b) { return a->text() < b->text(); });
  return order;
}

std::vector<FileTypeStats> FileTypeRecords::listed() const {
  std::vector<FileTypeStats> list;
  list.reserve(records_.size());
  for (const Record* record : in_byte_order()) list.push_back(stats_of(*record));
  return list;
}

void FileTypeRecords::write_json(JsonOut& out) const {
  out.raw("{");
  bool first = true;
  for (const Record* at : in_byte_order()) {
    const Record& record = *at;
    if (!first) out.raw(",");
    first = false;
    out.string(record.text()).raw(":{\"extension\":").string(record.text());
    out.raw(",\"count\":").number(std::uint64_t{record.count});
    out.raw(",\"total_size\":").number(record.total_size);
    out.raw(",\"percentage\":").number(share_percentage(record.total_size, size_sum_)).raw("}");
  }
  out.raw("}");
}

Json FileTypeRecords::to_json() const {
  Json types = Json::object();
  for (const Record* record : in_byte_order()) {
    const FileTypeStats stats = stats_of(*record);
    types[stats.extension] = brivantor::to_json(stats);
  }
  return types;
}

}  // namespace brivantor
