#include "platform/windows/ownership.h"

// windows.h first: the security headers need its types.
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace brivantor::platform::windows_side {
namespace {

// The security identifier of the user this process runs as, read once.
const std::vector<unsigned char>& current_user_sid() {
  static const std::vector<unsigned char> sid = [] {
    std::vector<unsigned char> copy;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return copy;
    DWORD needed = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    if (needed > 0 && GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) {
      const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
      const DWORD length = GetLengthSid(user->User.Sid);
      const auto* bytes = static_cast<const unsigned char*>(user->User.Sid);
      copy.assign(bytes, bytes + length);
    }
    CloseHandle(token);
    return copy;
  }();
  return sid;
}

}  // namespace

bool owned_by_current_user(HANDLE file, bool administrators) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const auto& user = current_user_sid();
  bool owned =
      owner != nullptr && !user.empty() && EqualSid(owner, const_cast<unsigned char*>(user.data()));
  if (!owned && administrators && owner != nullptr) {
    owned = IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != 0;
  }
  LocalFree(descriptor);
  return owned;
}

}  // namespace brivantor::platform::windows_side
