#include "platform/http_upload.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace brivantor::platform {
namespace {

void initialise_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_header_safe(const std::string& value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

std::size_t read_part(char* buffer, std::size_t size, std::size_t count, void* file) {
  const auto got = static_cast<NamedFile*>(file)->read(buffer, size * count);
  return got ? *got : CURL_READFUNC_ABORT;
}

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* reply_pointer) {
  auto& reply = *static_cast<HttpReply*>(reply_pointer);
  const std::size_t length = size * count;
  const std::size_t room = kReplyBodyLimit - std::min(kReplyBodyLimit, reply.body.size());
  if (length > room) reply.body_complete = false;
  reply.body.append(data, std::min(length, room));
  return length;
}

// Keeps the last status line's code and reason ("200 OK"), as a redirect or a 100 may come first.
std::size_t keep_status(char* data, std::size_t size, std::size_t count, void* reply_pointer) {
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    std::string_view rest = line.substr(std::min(line.find(' '), line.size()));
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' ')) {
      rest.remove_suffix(1);
    }
    static_cast<HttpReply*>(reply_pointer)->status = std::string(rest);
  }
  return length;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Mime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

Expected<HttpReply> upload_file(const UploadRequest& request, NamedFile& file) {
  if (!is_header_safe(request.api_key)) {
    return Expected<HttpReply>::failure("invalid HTTP header value for Apikey");
  }
  initialise_once();
  const Easy easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return Expected<HttpReply>::failure("cannot start the HTTP client");
  CURL* handle = easy.get();

  const Mime form(curl_mime_init(handle), &curl_mime_free);
  curl_mimepart* part = curl_mime_addpart(form.get());
  // The disposition is written here rather than from a file name, from which curl would also
  // guess a content type: the part carries none of its own.
  curl_mime_headers(part, curl_slist_append(nullptr, request.part_disposition.c_str()), 1);
  curl_mime_data_cb(part, static_cast<curl_off_t>(file.size()), read_part, nullptr, nullptr, &file);

  // "Name;" is how curl sends a header whose value is empty.
  const std::string header = request.api_key.empty() ? "Apikey;" : "Apikey: " + request.api_key;
  const Headers headers(curl_slist_append(nullptr, header.c_str()), &curl_slist_free_all);

  HttpReply reply;
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_URL, request.endpoint.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_MIMEPOST, form.get());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, keep_status);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  // Plain HTTP is allowed to this machine only; a proxy from the environment would carry the key
  // elsewhere in the clear.
  if (request.endpoint.starts_with("http://")) curl_easy_setopt(handle, CURLOPT_PROXY, "");

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    std::string text = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    // A final answer's head arrived (not an interim 100): the body is what failed.
    long answered = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answered);
    if (answered < 200 || reply.status.empty()) {
      return Expected<HttpReply>::failure(std::move(text));
    }
    reply.body_error = std::move(text);
  }
  return reply;
}

}  // namespace brivantor::platform
