#pragma once

// Which owner, group and mode a restored file gets. A file goes back to whoever owned it, but
// the set-user-id and set-group-id bits, which make a program run with its owner's rights, are
// kept only when the one restoring it is that owner: root restoring another user's file must
// never hand out a program that runs as root.

#include <cstdint>
#include <optional>

#include "commands/quarantine/quarantine_record.h"

namespace brivantor {

constexpr std::uint32_t kRootUser = 0;
constexpr std::uint32_t kSetIdBits = 06000;
constexpr std::uint32_t kSetGroupIdBit = 02000;

struct RestoreRights {
  std::optional<std::uint32_t> owner;  // to give the file to; absent: stays the restorer's
  std::optional<std::uint32_t> group;
  std::uint32_t mode = 0;
};

RestoreRights restore_rights(const QuarantineRecord& record, std::uint32_t restoring_user);

// The mode once giving the file its owner or group failed: without the recorded owner the set-id
// bits would run as the wrong one.
std::uint32_t mode_after_failed_chown(std::uint32_t mode, bool owner_failed);

}  // namespace brivantor
