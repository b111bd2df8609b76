#pragma once

// Stopping long operations (a disk map, a signature scan) from another call.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/error_code.h"

namespace brivantor {

// The code a stopped operation answers with, for whoever must tell a stop from a failure; the
// text shown beside it is for people only and may be translated.
inline constexpr std::string_view kCancelledCode = error_code_name(ErrorCode::Cancelled);

class CancelToken;

// Stops the operations under way. A generation, not a flag: a stop ends the operations started
// before it and never one started after it, and no operation has to clear anything.
class CancelSource {
 public:
  // For an operation starting now.
  CancelToken token() const;
  void cancel() { generation_.fetch_add(1); }
  std::uint64_t generation() const { return generation_.load(); }

 private:
  std::atomic<std::uint64_t> generation_{0};
};

// What one operation asks, as often as it likes, from any thread.
class CancelToken {
 public:
  bool cancelled() const { return source_->generation() != start_; }

 private:
  friend class CancelSource;
  CancelToken(const CancelSource& source, std::uint64_t start) : source_(&source), start_(start) {}
  const CancelSource* source_;
  std::uint64_t start_;
};

inline CancelToken CancelSource::token() const { return CancelToken(*this, generation()); }

}  // namespace brivantor
