#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/virus_scanner/cloud_scan_rules.h"
#include "commands/virus_scanner/virus_scanner.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::ScopedEnv;
using testing::TempFolder;

constexpr const char* kKey = "0123456789abcdef-secret-WXYZ";

TEST(CloudScanRules, KnowsTheFalsePositivesOfDeveloperTrees) {
  const std::pair<const char*, bool> cases[] = {
      {"/home/u/project/node_modules/pkg/index.js", true},
      {"/home/u/project/node_modules/pkg/tool.exe", false},
      {"/home/u/project/Node_Modules/pkg/README.md", true},
      {"/home/u/project/node_modules/pkg/README.MD", false},  // the extension is case-sensitive
      {"/opt/app/lib/helper.py", true},
      {"/home/u/.vscode/extensions/x/main.ts", true},
      // The first location found decides, even when a later one would have matched.
      {"/home/u/.cargo/x/.npm/tool.exe", false},
      {"C:\\Users\\u\\AppData\\Local\\Programs\\app\\main.js", false},
      {"c:\\program files\\app\\notes.txt", true},
      {"/home/u/Downloads/bash", true},
      {"/home/u/Downloads/SH", true},
      {"/home/u/Downloads/cmd.py", true},
      {"/home/u/Downloads/flash.exe", false},
      {"/home/u/Downloads/index.js", false},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(cloud_scan::is_known_false_positive(path), expected) << path;
  }
}

TEST(CloudScanRules, ShowsNoMoreOfTheKeyThanItsLastFourCharacters) {
  EXPECT_EQ(cloud_scan::masked_key(kKey), "...WXYZ");
  EXPECT_EQ(cloud_scan::masked_key("0123456789abcdeé€"), "...deé€");
  EXPECT_EQ(cloud_scan::masked_key("0123456789abcde"), "...");
  EXPECT_EQ(cloud_scan::masked_key(""), "...");
}

TEST(CloudScanRules, SendsTheKeyInTheClearOnlyToThisMachine) {
  const std::pair<const char*, const char*> accepted[] = {
      {"https://api.cloudmersive.com", "https://api.cloudmersive.com/virus/scan/file"},
      {"https://scan.example/", "https://scan.example/virus/scan/file"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/virus/scan/file"},
      {"http://127.9.8.7", "http://127.9.8.7/virus/scan/file"},
      {"http://LOCALHOST:9", "http://LOCALHOST:9/virus/scan/file"},
      {"http://[::1]:9/", "http://[::1]:9/virus/scan/file"},
  };
  for (const auto& [base, endpoint] : accepted) {
    const auto found = cloud_scan::scan_endpoint(base);
    ASSERT_TRUE(found) << base << ": " << found.error();
    EXPECT_EQ(*found, endpoint);
  }
  for (const char* base : {"http://api.cloudmersive.com", "http://127.0.0.1.example.com",
                           "http://localhost@evil.example", "http://128.0.0.1", "http://[::2]",
                           "ftp://127.0.0.1", "file:///etc/passwd", "127.0.0.1"}) {
    EXPECT_FALSE(cloud_scan::scan_endpoint(base)) << base;
  }
}

TEST(CloudScanRules, ReadsOnlyScanResults) {
  const auto viruses = [](const char* body) {
    const auto result = cloud_scan::parse_scan_result(body);
    return result ? cloud_scan::describe_viruses(result->found_viruses)
                  : "error: " + result.error();
  };
  EXPECT_EQ(viruses(R"({"CleanResult":true,"FoundViruses":null,"FileName":"a","FileSize":3})"),
            "None");
  EXPECT_EQ(viruses(R"({"CleanResult":false,"FoundViruses":["A","B \"x\""],"Other":[{"a":1}]})"),
            R"(Some(["A", "B \"x\""]))");
  EXPECT_EQ(viruses(R"({"CleanResult":false,"FoundViruses":[]})"), "Some([])");
  EXPECT_EQ(viruses(R"({"Other":{"CleanResult":1},"CleanResult":true,"Other":2})"), "None");
  for (const char* body :
       {"", "<html>502</html>", "[]", "true", R"({"FoundViruses":null})",
        R"({"CleanResult":"true"})", R"({"CleanResult":true,"CleanResult":true})",
        R"({"CleanResult":false,"FoundViruses":["A",1]})",
        R"({"CleanResult":false,"FoundViruses":[["A"]]})",
        R"({"CleanResult":false,"FoundViruses":"A"})", R"({"CleanResult":true,"FileSize":1.5})",
        R"({"CleanResult":true} x)"}) {
    EXPECT_FALSE(cloud_scan::parse_scan_result(body)) << body;
  }
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  EXPECT_FALSE(cloud_scan::parse_scan_result(R"({"x":)" + deep + R"(,"CleanResult":true})"));
}

TEST(CloudScanRules, NamesTheUploadAfterTheFile) {
  EXPECT_EQ(cloud_scan::upload_file_name("/home/u/report.pdf"), "report.pdf");
  EXPECT_EQ(cloud_scan::upload_file_name("/home/u/folder/"), "folder");
  EXPECT_EQ(cloud_scan::upload_file_name("/home/u/.."), "file");
  EXPECT_EQ(cloud_scan::upload_file_name("/"), "file");
  EXPECT_EQ(cloud_scan::upload_file_name("/home/u/bad\xFF"), "file");
  EXPECT_EQ(
      cloud_scan::part_disposition("a \"b\"\r\nX-Injected: 1.txt"),
      R"(Content-Disposition: form-data; name="file"; filename="a %22b%22%0D%0AX-Injected: 1.txt")");
}

// The stand-in service, started for each test and stopped at its end.
class CloudScan : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command = std::string("exec python3 ") + BRIVANTOR_TEST_SUPPORT +
                                "/scan_service.py " + service_.str();
    pipe_ = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe_, nullptr);
    ASSERT_EQ(std::fscanf(pipe_, "%d %d", &port_, &pid_), 2);
    base_ = std::make_unique<ScopedEnv>("CLOUDMERSIVE_BASE_URL",
                                        "http://127.0.0.1:" + std::to_string(port_));
    key_ = std::make_unique<ScopedEnv>("CLOUDMERSIVE_API_KEY", kKey);
  }
  void TearDown() override {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_ != nullptr) ::pclose(pipe_);
  }

  void answer(const std::string& body, int status = 200) const {
    service_.write("answer.json", body);
    service_.write("status", std::to_string(status));
  }
  bool was_called() const { return fs::exists(service_.path() / "request.json"); }
  Json request() const {
    std::ifstream in(service_.path() / "request.json");
    return Json::parse(in);
  }

  TempFolder service_;
  TempFolder files_;
  std::unique_ptr<ScopedEnv> base_;
  std::unique_ptr<ScopedEnv> key_;

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0;
  int pid_ = 0;
};

TEST_F(CloudScan, UploadsTheFileAsOnePartWithTheKey) {
  const std::string path = files_.write("Downloads/report.pdf", "%PDF-1.4 content").string();
  answer(R"({"CleanResult":true,"FoundViruses":null,"FileName":"report.pdf","FileSize":16})");
  // The key goes in the clear to this machine only, never through a proxy.
  const ScopedEnv proxy("http_proxy", "http://127.0.0.1:9");
  ConsoleCapture console;
  const Answer answered = scan_file_with_cloudmersive(path);
  ASSERT_TRUE(answered.is_ok()) << answered.error();
  EXPECT_EQ(json_text(answered.value()),
            R"({"path":")" + path +
                R"(","is_clean":true,"threat_type":"none","threat_level":"safe",)"
                R"("reason":"✅ File is clean - No viruses detected","file_size":16})");

  const Json sent = request();
  EXPECT_EQ(sent["path"], "/virus/scan/file");
  EXPECT_EQ(sent["apikey"], kKey);
  EXPECT_TRUE(sent["content_type"].get<std::string>().starts_with("multipart/form-data"));
  ASSERT_EQ(sent["parts"].size(), 1u);
  const Json& part = sent["parts"][0];
  EXPECT_EQ(part["content"], "%PDF-1.4 content");
  const std::string headers = part["headers"].dump();
  // One disposition header, no content type of the part's own.
  EXPECT_EQ(part["headers"],
            Json::array({R"(Content-Disposition: form-data; name="file"; filename="report.pdf")"}));

  std::string trace;
  for (const std::string& line : console.lines()) trace += line + "\n";
  EXPECT_EQ(trace.find("0123456789abcdef"), std::string::npos) << trace;
  EXPECT_NE(trace.find("✓ [VIRUS_SCANNER] API Key loaded: ...WXYZ\n"), std::string::npos);
  EXPECT_NE(trace.find("📥 [VIRUS_SCANNER] API Response Status: 200 OK\n"), std::string::npos);
  EXPECT_NE(trace.find("✓ [VIRUS_SCANNER] Scan Result: clean=true, viruses=None\n"),
            std::string::npos);
  EXPECT_TRUE(console.errors().empty());
}

TEST_F(CloudScan, MapsTheVerdict) {
  const std::string path = files_.write("sample.exe", "MZ").string();
  const std::pair<const char*, const char*> cases[] = {
      {R"({"CleanResult":false,"FoundViruses":["A","B"]})", "⚠️ Virus detected: A, B"},
      {R"({"CleanResult":false})", "⚠️ Virus detected: "},
      {R"({"CleanResult":false,"FoundViruses":null})", "⚠️ Virus detected: "},
      {R"({"CleanResult":false,"FoundViruses":[]})", "⚠️ Virus detected: "},
  };
  for (const auto& [body, reason] : cases) {
    answer(body);
    const Answer answered = scan_file_with_cloudmersive(path);
    ASSERT_TRUE(answered.is_ok()) << answered.error();
    EXPECT_EQ(answered.value()["is_clean"], false);
    EXPECT_EQ(answered.value()["threat_type"], "virus");
    EXPECT_EQ(answered.value()["threat_level"], "critical");
    EXPECT_EQ(answered.value()["reason"], reason) << body;
    EXPECT_EQ(answered.value()["file_size"], 2);
  }
}

TEST_F(CloudScan, FailsOnAnAnswerThatIsNoScanResult) {
  const std::string path = files_.write("sample.exe", "MZ").string();
  ConsoleCapture console;
  for (const auto& [body, status] :
       {std::pair{"{\"error\":\"quota\"}", 429}, std::pair{"<html>Bad gateway</html>", 502},
        std::pair{"{\"FoundViruses\":[]}", 200}}) {
    answer(body, status);
    const Answer answered = scan_file_with_cloudmersive(path);
    ASSERT_FALSE(answered.is_ok());
    EXPECT_TRUE(answered.error().starts_with("Failed to parse API response: ")) << answered.error();
  }
  ASSERT_FALSE(console.errors().empty());
  EXPECT_TRUE(
      console.errors().back().starts_with("❌ [VIRUS_SCANNER] Failed to parse API response: "));
}

TEST_F(CloudScan, FailsBeforeAnyRequestWhenItCannotScan) {
  const std::string path = files_.write("sample.exe", "MZ").string();
  const std::string fifo = (files_.path() / "queue.exe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::optional<std::string> base;  // the service address, when not the test's own
    std::string error_start;
  };
  const Case cases[] = {
      {files_.str() + "/missing.exe", std::nullopt, "Failed to get file metadata: "},
      {fifo, std::nullopt, "Failed to read file: "},
      {files_.str(), std::nullopt, "Failed to read file: "},
      {path, "http://192.0.2.1", "API request failed: "},
      {path, "http://localhost.example", "API request failed: "},
  };
  for (const Case& c : cases) {
    std::optional<ScopedEnv> base;
    if (c.base) base.emplace("CLOUDMERSIVE_BASE_URL", *c.base);
    const Answer answered = scan_file_with_cloudmersive(c.path);
    ASSERT_FALSE(answered.is_ok()) << c.path;
    EXPECT_TRUE(answered.error().starts_with(c.error_start)) << answered.error();
  }
  ::unsetenv("CLOUDMERSIVE_API_KEY");
  EXPECT_EQ(scan_file_with_cloudmersive(path).error(),
            "CLOUDMERSIVE_API_KEY environment variable not set");
  EXPECT_FALSE(was_called());
}

TEST_F(CloudScan, DeclaresKnownFalsePositivesSafeWithoutKeyOrRequest) {
  ::unsetenv("CLOUDMERSIVE_API_KEY");
  const std::string path =
      files_.write("app/node_modules/pkg/index.js", "module.exports={}").string();
  const Answer answered = scan_file_with_cloudmersive(path);
  ASSERT_TRUE(answered.is_ok()) << answered.error();
  EXPECT_EQ(answered.value()["is_clean"], true);
  EXPECT_EQ(answered.value()["reason"], "✅ File is safe (system file)");
  EXPECT_EQ(answered.value()["file_size"], 17);
  EXPECT_FALSE(was_called());
}

TEST_F(CloudScan, FailsWhenNoServiceListens) {
  // A port that was just free: nothing listens there.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);
  const ScopedEnv base("CLOUDMERSIVE_BASE_URL",
                       "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  const Answer answered = scan_file_with_cloudmersive(files_.write("a.exe", "MZ").string());
  ASSERT_FALSE(answered.is_ok());
  EXPECT_TRUE(answered.error().starts_with("API request failed: ")) << answered.error();
}

long peak_memory_kb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(CloudScan, UploadsALargeFileInSmallMemory) {
  constexpr std::uint64_t kSize = 512ull << 20;
  const std::string path = files_.sparse("disk.img", kSize).string();
  answer(R"({"CleanResult":true})");
  const long before = peak_memory_kb();
  const Answer answered = scan_file_with_cloudmersive(path);
  ASSERT_TRUE(answered.is_ok()) << answered.error();
  EXPECT_EQ(answered.value()["file_size"], kSize);
  EXPECT_GE(request()["received"].get<std::uint64_t>(), kSize);
  EXPECT_LT(peak_memory_kb() - before, 64 * 1024);
}

}  // namespace
}  // namespace brivantor
