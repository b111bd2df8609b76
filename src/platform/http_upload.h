#pragma once

// One multipart upload of a file over HTTP(S): the only code that speaks to the network.

#include <cstddef>
#include <optional>
#include <string>

#include "core/expected.h"
#include "platform/named_file.h"

namespace brivantor::platform {

struct UploadRequest {
  std::string endpoint;  // HTTPS, or plain HTTP to this machine's loopback (checked by the caller)
  std::string api_key;   // sent as the "Apikey" header
  // The one part's whole Content-Disposition header line, naming the part "file".
  std::string part_disposition;
};

struct HttpReply {
  std::string status;  // the code and, when the server gives one, its reason phrase
  std::string body;
  bool body_complete = true;  // false when the body outgrew what is kept of it
  // Set when the answer's status line came but its body broke off: the client's description.
  std::optional<std::string> body_error;
};

// A scan result is a few hundred bytes; an answer beyond this is no scan result.
inline constexpr std::size_t kReplyBodyLimit = 1 << 20;
// A server that stops answering must not hold the call forever, while a slow upload of a large
// file still finishes: no overall limit, only one on connecting and one on stalling.
inline constexpr long kConnectSeconds = 30;
inline constexpr long kStallBytesPerSecond = 1024;
inline constexpr long kStallSeconds = 60;

// Sends `file` as the content of the one part, read as it goes so that a file of any size is
// uploaded in constant memory. Redirects are not followed. The error is the client's description
// of what failed.
Expected<HttpReply> upload_file(const UploadRequest& request, NamedFile& file);

}  // namespace brivantor::platform
