#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error_code.h"

namespace brivantor {

// A value or the plain error text that explains its absence. A failure that a caller must tell
// apart from others also carries a code, and the values its text names (a path, a name), so that
// it can be said again in other words.
template <typename T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  static Expected failure(std::string text) { return Expected(std::move(text), 0); }
  static Expected failure(ErrorCode code, std::string text, std::vector<std::string> details = {}) {
    Expected failed(std::move(text), 0);
    failed.code_ = code;
    failed.details_ = std::move(details);
    return failed;
  }

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  const std::string& error() const { return error_; }
  ErrorCode error_code() const { return code_; }
  const std::vector<std::string>& error_details() const { return details_; }

 private:
  Expected(std::string error, int) : error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
  ErrorCode code_ = ErrorCode::Failed;
  std::vector<std::string> details_;
};

// Success, or the plain error text that explains a failure.
class Status {
 public:
  Status() = default;  // success
  static Status failure(std::string text) { return Status(std::move(text)); }
  static Status failure(ErrorCode code, std::string text, std::vector<std::string> details = {}) {
    Status failed(std::move(text));
    failed.code_ = code;
    failed.details_ = std::move(details);
    return failed;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }
  ErrorCode error_code() const { return code_; }
  const std::vector<std::string>& error_details() const { return details_; }

 private:
  explicit Status(std::string error) : failed_(true), error_(std::move(error)) {}
  bool failed_ = false;
  std::string error_;
  ErrorCode code_ = ErrorCode::Failed;
  std::vector<std::string> details_;
};

}  // namespace brivantor
