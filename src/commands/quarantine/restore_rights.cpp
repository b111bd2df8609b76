#include "commands/quarantine/restore_rights.h"

namespace brivantor {

RestoreRights restore_rights(const QuarantineRecord& record, std::uint32_t restoring_user) {
  RestoreRights rights;
  const bool own_file = record.owner && *record.owner == restoring_user;
  rights.mode = own_file ? record.mode : record.mode & ~kSetIdBits;
  if (restoring_user == kRootUser && record.owner) {
    rights.owner = record.owner;
    rights.group = record.group;
  } else if (own_file) {
    // Anyone may hand their own file to a group they belong to; whether they do is known only
    // once tried.
    rights.group = record.group;
  }
  return rights;
}

std::uint32_t mode_after_failed_chown(std::uint32_t mode, bool owner_failed) {
  return mode & ~(owner_failed ? kSetIdBits : kSetGroupIdBit);
}

}  // namespace brivantor
