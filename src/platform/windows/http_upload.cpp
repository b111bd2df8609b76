#include "platform/http_upload.h"

// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "platform/uuid.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using Reply = Expected<HttpReply>;

constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

class Internet {
 public:
  explicit Internet(HINTERNET handle) : handle_(handle) {}
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  ~Internet() {
    if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// WinHTTP's own codes are described by its module, not by the system's table.
std::string winhttp_message(DWORD code) {
  if (code < WINHTTP_ERROR_BASE || code > WINHTTP_ERROR_LAST) return system_message(code);
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
      ::GetModuleHandleW(L"winhttp.dll"), code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text = utf8_of(std::wstring_view(buffer, length));
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "WinHTTP error " + std::to_string(code) : text;
}

Reply last_error() { return Reply::failure(winhttp_message(::GetLastError())); }

bool is_header_safe(const std::string& value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

struct Address {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query, if any
};

std::optional<Address> crack(const std::wstring& endpoint) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(endpoint.c_str(), 0, 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::nullopt;
  }
  Address address;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo != nullptr)
    address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.path.empty()) address.path = L"/";
  if (address.host.empty()) return std::nullopt;
  return address;
}

bool write_all(HINTERNET request, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, kChunkBytes));
    DWORD written = 0;
    if (!::WinHttpWriteData(request, data, chunk, &written) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!::WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

std::string status_line(HINTERNET request) {
  std::string status = utf8_of(query_text(request, WINHTTP_QUERY_STATUS_CODE).value_or(L""));
  const std::string reason = utf8_of(query_text(request, WINHTTP_QUERY_STATUS_TEXT).value_or(L""));
  if (!reason.empty()) status += " " + reason;
  return status;
}

Status read_body(HINTERNET request, HttpReply& reply) {
  std::vector<char> buffer(kChunkBytes);
  for (;;) {
    DWORD got = 0;
    if (!::WinHttpReadData(request, buffer.data(), kChunkBytes, &got)) {
      return Status::failure(winhttp_message(::GetLastError()));
    }
    if (got == 0) return {};
    const std::size_t room = kReplyBodyLimit - std::min(kReplyBodyLimit, reply.body.size());
    reply.body.append(buffer.data(), std::min<std::size_t>(got, room));
    // An answer past the limit is no scan result: the rest of it is not worth waiting for.
    if (got > room) {
      reply.body_complete = false;
      return {};
    }
  }
}

}  // namespace

Expected<HttpReply> upload_file(const UploadRequest& request, NamedFile& file) {
  if (!is_header_safe(request.api_key)) {
    return Reply::failure("invalid HTTP header value for Apikey");
  }
  const auto endpoint = wide_of(request.endpoint);
  const auto address = endpoint ? crack(*endpoint) : std::nullopt;
  if (!address) return Reply::failure("unsupported or malformed address: " + request.endpoint);

  // Plain HTTP goes to this machine only; a proxy would carry the key elsewhere in the clear.
  // HTTPS goes the way the user's proxy settings say (automatic configuration included), as the
  // browser does; before Windows 8.1, which lacks that access type, by WinHTTP's own settings.
  const auto open_session = [](DWORD access) {
    return ::WinHttpOpen(L"Brivantor/1.0.1", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                         0);
  };
  HINTERNET opened = open_session(address->secure ? WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY
                                                  : WINHTTP_ACCESS_TYPE_NO_PROXY);
  if (opened == nullptr && address->secure)
    opened = open_session(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
  const Internet session(opened);
  if (!session) return last_error();
  constexpr int kConnectMs = static_cast<int>(kConnectSeconds * 1000);
  constexpr int kStallMs = static_cast<int>(kStallSeconds * 1000);
  if (!::WinHttpSetTimeouts(session.get(), kConnectMs, kConnectMs, kStallMs, kStallMs)) {
    return last_error();
  }
  const Internet connection(
      ::WinHttpConnect(session.get(), address->host.c_str(), address->port, 0));
  if (!connection) return last_error();
  const Internet http(::WinHttpOpenRequest(
      connection.get(), L"POST", address->path.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, address->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!http) return last_error();
  // A redirect would send the key on to an address nobody checked.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!::WinHttpSetOption(http.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) {
    return last_error();
  }

  std::string boundary = "------------------------brivantor";
  for (const char c : random_uuid()) {
    if (c != '-') boundary += c;
  }
  const std::string opening = "--" + boundary + "\r\n" + request.part_disposition + "\r\n\r\n";
  const std::string closing = "\r\n--" + boundary + "--\r\n";
  const std::uint64_t total = opening.size() + file.size() + closing.size();

  std::string headers = "Apikey: " + request.api_key +
                        "\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n";
  // The total-length argument is 32 bits wide; a larger body states its length itself.
  const bool large = total > MAXDWORD;
  if (large) headers += "Content-Length: " + std::to_string(total) + "\r\n";
  const auto wide_headers = wide_of(headers);
  if (!wide_headers) return Reply::failure("invalid HTTP header value for Apikey");
  if (!::WinHttpSendRequest(
          http.get(), wide_headers->c_str(), static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0,
          large ? WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH : static_cast<DWORD>(total), 0)) {
    return last_error();
  }

  if (!write_all(http.get(), opening.data(), opening.size())) return last_error();
  std::vector<char> buffer(kChunkBytes);
  std::uint64_t left = file.size();
  while (left > 0) {
    const auto got = file.read(
        buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkBytes)));
    if (!got) return Reply::failure("cannot read the file being uploaded");
    // The length was announced: a file that shrank mid-upload cannot fill it.
    if (*got == 0) return Reply::failure("the file shrank while it was uploaded");
    if (!write_all(http.get(), buffer.data(), *got)) return last_error();
    left -= *got;
  }
  if (!write_all(http.get(), closing.data(), closing.size())) return last_error();

  if (!::WinHttpReceiveResponse(http.get(), nullptr)) return last_error();
  HttpReply reply;
  reply.status = status_line(http.get());
  if (const Status read = read_body(http.get(), reply); !read) return Reply::failure(read.error());
  return reply;
}

}  // namespace brivantor::platform
