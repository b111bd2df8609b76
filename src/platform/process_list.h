#pragma once

// The running processes and ending one of them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "platform/system_load.h"

namespace brivantor::platform {

struct ProcessRecord {
  std::uint32_t pid = 0;
  std::string name;
  // Resident memory in KiB; absent for kernel threads and processes that are ending.
  std::optional<std::uint64_t> resident_kib;
  std::uint32_t parent = 0;  // 0 when unknown
  // Runs as this user and only as this user (not a set-user program, not another user's): the
  // processes a person may end without an administrator.
  bool own = false;
};

// Every process that could be read, by ascending identifier; the error is the reason the list
// itself could not be read.
Expected<std::vector<ProcessRecord>> process_list();

// Where the process list is read from, as the console names it.
std::string process_list_source();

// The processes that draw this session's windows (the X server or Wayland compositor named by the
// environment): ending one ends every window of the session at once.
std::vector<std::uint32_t> display_server_processes();

// Ends the process `pid` at once (it cannot catch or ignore this). Identifiers that would name a
// group of processes (0 and anything that is not a positive pid_t) are refused without signalling.
// The error is the system's reason.
Status end_process(std::uint32_t pid);

// This program's own process identifier.
std::uint32_t own_process_id();

// Whether `pid` names this program: its process or one of its threads (a thread's identifier
// signals the whole program).
bool is_this_program(std::uint32_t pid);

}  // namespace brivantor::platform
