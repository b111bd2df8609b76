#pragma once

// The helper's jobs: one per polkit action, each acting only on its fixed folders or through
// the tool that owns them.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "system_helper/fixed_tree.h"

namespace brivantor::system_helper {

using Json = nlohmann::ordered_json;

struct JobContext {
  FixedRoot root;
  std::string test_root;  // empty on the real system
  bool preview = false;   // measure only, deleting nothing
  std::int64_t now = 0;
  std::vector<std::string> args;  // after the job's name
};

struct JobAnswer {
  Json json = Json::object();
  int exit_code = 0;  // 0 answered, 1 failed, 2 bad usage
};

struct Job {
  std::string_view name;
  JobAnswer (*run)(const JobContext& context);
};

// The job called `name`, or null.
const Job* find_job(std::string_view name);
const std::vector<Job>& all_jobs();

}  // namespace brivantor::system_helper
