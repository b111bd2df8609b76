#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace brivantor::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // Creates parent folders as needed.
  std::filesystem::path write(const std::string& relative, const std::string& content = "x") const;
  // A file of `size` bytes that takes no disk space.
  std::filesystem::path sparse(const std::string& relative, std::uint64_t size) const;
  std::filesystem::path folder(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// The whole content of `file`, as bytes (empty when it cannot be read).
std::string read_text(const std::filesystem::path& file);

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace brivantor::testing
