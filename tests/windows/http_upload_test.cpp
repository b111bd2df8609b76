#include "platform/http_upload.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/windows/wide_text.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;

// A one-request HTTP server on this machine's loopback that keeps what it was sent.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string reply) : reply_(std::move(reply)) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) ADD_FAILURE() << "Winsock did not start";
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    server_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    ::closesocket(listener_);
    server_.join();
    ::WSACleanup();
  }

  std::string address(const std::string& path = "/virus/scan/file") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // What arrived, once the answer is sent.
  std::string request() {
    answered_.wait();
    return request_;
  }
  int connections() const { return connections_; }

 private:
  void serve() {
    const SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) {
      answered.set_value();
      return;
    }
    ++connections_;
    char buffer[65536];
    std::size_t wanted = std::string::npos;
    while (request_.size() < wanted) {
      const int got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request_.append(buffer, static_cast<std::size_t>(got));
      const auto end = request_.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        const auto field = request_.find("Content-Length: ");
        const std::size_t body = field == std::string::npos || field > end
                                     ? 0
                                     : std::stoull(request_.substr(field + 16));
        wanted = end + 4 + body;
      }
    }
    ::send(client, reply_.data(), static_cast<int>(reply_.size()), 0);
    ::shutdown(client, SD_SEND);
    ::closesocket(client);
    answered.set_value();
    // A followed redirect would come back here; closing the listener ends the wait.
    for (SOCKET again; (again = ::accept(listener_, nullptr, nullptr)) != INVALID_SOCKET;) {
      ++connections_;
      ::closesocket(again);
    }
  }

  std::string reply_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::string request_;
  std::atomic<int> connections_ = 0;
  std::promise<void> answered;
  std::shared_future<void> answered_ = answered.get_future().share();
  std::thread server_;
};

class HttpUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / "brivantor-http-upload";
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  platform::NamedFile file_with(const std::string& content) {
    const fs::path path = folder_ / "sample.bin";
    std::ofstream(path, std::ios::binary) << content;
    std::string error;
    auto file = platform::NamedFile::open(platform::utf8_of(path.wstring()), error);
    EXPECT_TRUE(file) << error;
    return std::move(*file);
  }

  static std::string ok_reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  fs::path folder_;
};

constexpr char kDisposition[] =
    R"(Content-Disposition: form-data; name="file"; filename="sample.bin")";

TEST_F(HttpUpload, SendsTheFileAsOnePartWithTheKey) {
  const std::string content = std::string(
                                  "MZ\0\x01"
                                  "binary",
                                  10) +
                              std::string(200'000, 'x');
  LoopbackServer server(ok_reply(R"({"CleanResult":true})"));
  auto file = file_with(content);
  const auto reply = platform::upload_file({server.address(), "secret-key", kDisposition}, file);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->status, "200 OK");
  EXPECT_EQ(reply->body, R"({"CleanResult":true})");
  EXPECT_TRUE(reply->body_complete);

  const std::string request = server.request();
  EXPECT_TRUE(request.starts_with("POST /virus/scan/file HTTP/1.1\r\n")) << request.substr(0, 80);
  EXPECT_NE(request.find("\r\nApikey: secret-key\r\n"), std::string::npos);
  const auto type = request.find("Content-Type: multipart/form-data; boundary=");
  ASSERT_NE(type, std::string::npos);
  const auto boundary_start = type + 44;
  const std::string boundary =
      request.substr(boundary_start, request.find("\r\n", boundary_start) - boundary_start);
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  EXPECT_EQ(body, "--" + boundary + "\r\n" + kDisposition + "\r\n\r\n" + content + "\r\n--" +
                      boundary + "--\r\n");
}

TEST_F(HttpUpload, SendsAnEmptyKeyAsAnEmptyHeader) {
  LoopbackServer server(ok_reply("{}"));
  auto file = file_with("content");
  const auto reply = platform::upload_file({server.address(), "", kDisposition}, file);
  ASSERT_TRUE(reply) << reply.error();
  const std::string request = server.request();
  EXPECT_TRUE(request.find("\r\nApikey:") != std::string::npos) << request.substr(0, 300);
}

TEST_F(HttpUpload, DoesNotFollowARedirectWithTheKey) {
  LoopbackServer server(
      "HTTP/1.1 307 Temporary Redirect\r\nLocation: /elsewhere\r\n"
      "Content-Length: 0\r\nConnection: close\r\n\r\n");
  auto file = file_with("content");
  const auto reply = platform::upload_file({server.address(), "key", kDisposition}, file);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_TRUE(reply->status.starts_with("307")) << reply->status;
  server.request();
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpUpload, KeepsNoMoreOfAnAnswerThanTheLimit) {
  LoopbackServer server(ok_reply(std::string(platform::kReplyBodyLimit + 10, 'a')));
  auto file = file_with("content");
  const auto reply = platform::upload_file({server.address(), "key", kDisposition}, file);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_FALSE(reply->body_complete);
  EXPECT_EQ(reply->body.size(), platform::kReplyBodyLimit);
}

TEST_F(HttpUpload, FailsWithAReasonAndSendsNothingItShouldNot) {
  auto file = file_with("content");
  struct Case {
    std::string endpoint, key;
  };
  // Port 9 (discard) is closed on a test machine: the connection is refused.
  for (const Case& c : std::vector<Case>{{"http://127.0.0.1:9/virus/scan/file", "key"},
                                         {"ftp://127.0.0.1/virus/scan/file", "key"},
                                         {"not an address", "key"},
                                         {"http://127.0.0.1:9/x", "key\r\nX-Injected: 1"}}) {
    const auto reply = platform::upload_file({c.endpoint, c.key, kDisposition}, file);
    EXPECT_FALSE(reply) << c.endpoint;
    if (!reply) {
      EXPECT_FALSE(reply.error().empty());
    }
  }
}

}  // namespace
}  // namespace brivantor
