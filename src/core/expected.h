#pragma once

#include <optional>
#include <string>
#include <utility>

namespace brivantor {

// A value or the plain error text that explains its absence.
template <typename T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  static Expected failure(std::string text) { return Expected(std::move(text), 0); }

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  Expected(std::string error, int) : error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

// Success, or the plain error text that explains a failure.
class Status {
 public:
  Status() = default;  // success
  static Status failure(std::string text) { return Status(std::move(text)); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  explicit Status(std::string error) : failed_(true), error_(std::move(error)) {}
  bool failed_ = false;
  std::string error_;
};

}  // namespace brivantor
