#pragma once

// One multipart upload of a file over HTTP(S): the only code that speaks to the network.

#include <string>

#include "core/expected.h"
#include "platform/named_file.h"

namespace brivantor::cloud_scan {

struct UploadRequest {
  std::string endpoint;
  std::string api_key;    // sent as the "Apikey" header
  std::string file_name;  // the filename of the one part, named "file"
};

struct HttpReply {
  std::string status;  // the code and, when the server gives one, its reason phrase
  std::string body;
  bool body_complete = true;  // false when the body outgrew what is kept of it
};

// Sends `file` as the content of the one part, read as it goes so that a file of any size is
// uploaded in constant memory. The error is the client's description of what failed.
Expected<HttpReply> upload_file(const UploadRequest& request, platform::NamedFile& file);

}  // namespace brivantor::cloud_scan
