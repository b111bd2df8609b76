#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "commands/optimizer/optimizer.h"
#include "platform/linux/proc_text.h"
#include "platform/linux/test_hooks.h"
#include "platform/process_list.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

using platform::ProcessRecord;
using testing::ConsoleCapture;
using testing::TempFolder;
namespace ls = platform::linux_side;

std::uint32_t my_uid() { return static_cast<std::uint32_t>(::getuid()); }

std::string status_text(const std::string& name, std::optional<std::uint64_t> rss_kib,
                        std::uint32_t uid = my_uid(), std::uint32_t parent = 1) {
  const std::string id = std::to_string(uid);
  std::string text = "Name:\t" + name + "\nUmask:\t0022\nState:\tS (sleeping)\nPPid:\t" +
                     std::to_string(parent) + "\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id +
                     "\n";
  if (rss_kib) text += "VmPeak:\t  999999 kB\nVmRSS:\t " + std::to_string(*rss_kib) + " kB\n";
  return text + "Threads:\t1\n";
}

// A /proc tree: meminfo with 1024 MiB, a still stat and the given processes; read in place of
// the system's own while it lives.
struct FakeProc {
  TempFolder root;
  explicit FakeProc(std::uint64_t total_kib = 1048576) {
    ls::set_proc_root(root.str());
    root.write("meminfo", "MemTotal:       " + std::to_string(total_kib) +
                              " kB\nMemFree:          1000 kB\nMemAvailable:   262144 kB\n");
    root.write("stat", "cpu  10 0 10 80 0 0 0 0 0 0\ncpu0 10 0 10 80 0 0 0 0 0 0\n");
  }
  void process(std::uint32_t pid, const std::string& name, std::optional<std::uint64_t> rss,
               std::uint32_t uid = my_uid(), std::uint32_t parent = 1) const {
    root.write(std::to_string(pid) + "/status", status_text(name, rss, uid, parent));
  }
  ~FakeProc() { ls::set_proc_root(""); }
  FakeProc(const FakeProc&) = delete;
  FakeProc& operator=(const FakeProc&) = delete;
  SystemSources sources() const {
    return SystemSources{root.str() + "/no-such-drive", std::chrono::milliseconds(0)};
  }
};

TEST(ProcTexts, MeminfoGivesTotalAndAvailableInBytes) {
  const auto status = ls::parse_meminfo(
      "MemTotal:       16318480 kB\nMemFree:         1234567 kB\nMemAvailable:    8000000 kB\n");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->total, 16318480ULL * 1024);
  EXPECT_EQ(status->available, 8000000ULL * 1024);
  // Kernels without MemAvailable, or broken texts, give nothing rather than a guess.
  EXPECT_FALSE(ls::parse_meminfo("MemTotal: 100 kB\nMemFree: 50 kB\n"));
  EXPECT_FALSE(ls::parse_meminfo("MemTotal: lots kB\nMemAvailable: 50 kB\n"));
  EXPECT_FALSE(ls::parse_meminfo(""));
}

TEST(ProcTexts, CpuLoadFromTwoSamplesOfTheMachineLine) {
  // user nice system idle iowait irq softirq steal guest guest_nice: guest time is inside user.
  const auto before = ls::parse_cpu_times("cpu  100 0 50 800 50 0 0 0 40 0\ncpu0 1 2 3 4\n");
  const auto after = ls::parse_cpu_times("cpu  160 0 70 900 70 0 0 0 99 0\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->total, 1000U);
  EXPECT_EQ(before->busy, 150U);
  const auto load = ls::load_between(*before, *after);
  ASSERT_TRUE(load);
  EXPECT_DOUBLE_EQ(*load, 80.0 / 200.0 * 100.0);
  // No time passed (or the counters went back): no figure at all.
  EXPECT_FALSE(ls::load_between(*before, *before));
  EXPECT_FALSE(ls::load_between(*after, *before));
  EXPECT_FALSE(ls::parse_cpu_times("cpu0 1 2 3 4\nintr 5\n"));
  EXPECT_FALSE(ls::parse_cpu_times("cpu  1 2 x 4\n"));
}

TEST(ProcTexts, StatusGivesNameAndResidentMemory) {
  const auto user = ls::parse_process_status(status_text("my app", 123456));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->name, "my app");
  EXPECT_EQ(user->resident_kib, 123456U);
  const auto kernel = ls::parse_process_status("Name:\tkworker/0:1\nState:\tI (idle)\n");
  ASSERT_TRUE(kernel);
  EXPECT_EQ(kernel->name, "kworker/0:1");
  EXPECT_FALSE(kernel->resident_kib);
  EXPECT_FALSE(ls::parse_process_status("State:\tS\n"));
  EXPECT_EQ(user->parent, 1U);

  for (const auto& [name, pid] :
       std::vector<std::pair<std::string, std::optional<std::uint32_t>>>{{"1", 1},
                                                                         {"4242", 4242},
                                                                         {"self", {}},
                                                                         {"0", {}},
                                                                         {"012", {}},
                                                                         {"12a", {}},
                                                                         {"99999999999", {}},
                                                                         {"", {}}}) {
    EXPECT_EQ(ls::pid_from_name(name), pid) << name;
  }
}

TEST(ProcTexts, AProcessIsOwnOnlyWhenEveryIdIsTheUsers) {
  struct Case {
    const char* uid_line;
    bool own;
  };
  const Case cases[] = {
      {"Uid:\t1000\t1000\t1000\t1000", true},
      {"Uid:\t1000\t0\t0\t1000", false},  // a set-user program started by the user
      {"Uid:\t0\t1000\t1000\t1000", false},
      {"Uid:\t1001\t1001\t1001\t1001", false},
      {"Uid:\t1000\t1000", false},  // cut short
      {"Uid:\t1000\tx\t1000\t1000", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto status =
        ls::parse_process_status(std::string("Name:\tx\nPPid:\t77\n") + c.uid_line + "\n");
    ASSERT_TRUE(status) << c.uid_line;
    EXPECT_EQ(ls::runs_as(*status, 1000), c.own) << c.uid_line;
    EXPECT_EQ(status->parent, 77U);
  }
}

TEST(ProcessAccess, OtherUsersAndWhatTheSessionStandsOnAreReadOnly) {
  const auto record = [](std::uint32_t pid, std::uint32_t parent, bool own) {
    ProcessRecord r{pid, "p" + std::to_string(pid), 1, parent};
    r.own = own;
    return r;
  };
  // init(1) > systemd --user(500) > terminal(600) > shell(700) > this program(800); the X
  // server(550) and an editor(900) are the user's, a daemon(300) is not; 960 <-> 961 loop.
  const std::vector<ProcessRecord> list = {record(1, 0, false),    record(300, 1, false),
                                           record(500, 1, true),   record(550, 500, true),
                                           record(600, 500, true), record(700, 600, true),
                                           record(800, 700, true), record(900, 500, true),
                                           record(960, 961, true), record(961, 960, true)};
  const auto session = session_processes(list, 800, {550});
  EXPECT_EQ(session, (std::vector<std::uint32_t>{550, 700, 600, 500, 1}));
  for (const auto& [pid, access] :
       std::vector<std::pair<std::uint32_t, ProcessAccess>>{{1, ProcessAccess::OtherUser},
                                                            {300, ProcessAccess::OtherUser},
                                                            {500, ProcessAccess::Session},
                                                            {550, ProcessAccess::Session},
                                                            {700, ProcessAccess::Session},
                                                            {900, ProcessAccess::Own}}) {
    const auto found =
        std::find_if(list.begin(), list.end(),
                     [wanted = pid](const ProcessRecord& r) { return r.pid == wanted; });
    EXPECT_EQ(process_access(*found, session), access) << pid;
  }
  // A loop in the parents ends the climb.
  EXPECT_EQ(session_processes(list, 960, {}).size(), list.size() + 1);
}

TEST(ProcessAccess, TheDisplayServerIsTheProcessBehindTheDisplaySocket) {
  TempFolder folder;
  const std::string path = folder.str() + "/wayland-test";
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  {
    testing::ScopedEnv display("DISPLAY", ":99999");  // no such X server
    testing::ScopedEnv wayland("WAYLAND_DISPLAY", path);
    EXPECT_EQ(platform::display_server_processes(),
              std::vector<std::uint32_t>{platform::own_process_id()});
    testing::ScopedEnv relative("WAYLAND_DISPLAY", "wayland-test");
    testing::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.str());
    EXPECT_EQ(platform::display_server_processes(),
              std::vector<std::uint32_t>{platform::own_process_id()});
  }
  ::close(server);
}

TEST(ProcessList, ReadsEveryProcessFolderByAscendingPid) {
  FakeProc proc;
  proc.process(300, "firefox", 400000);
  proc.process(20, "kthreadd", std::nullopt);
  proc.process(1000, "bash", 5000);
  proc.root.folder("1001");  // ended between the listing and the read: no status file
  proc.root.write("self/status", status_text("self", 1));
  proc.root.write("sys/kernel/x", "");
  const auto list = platform::process_list();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3U);
  EXPECT_EQ((*list)[0].pid, 20U);
  EXPECT_FALSE((*list)[0].resident_kib);
  EXPECT_EQ((*list)[1].name, "firefox");
  EXPECT_EQ((*list)[2].resident_kib, 5000U);
  ls::set_proc_root(proc.root.str() + "/missing");
  EXPECT_FALSE(platform::process_list());
}

TEST(ProcTexts, DisplayNamePrefersExecutableThenCommandLineThenStatus) {
  using std::string_view;
  struct Case {
    std::optional<string_view> exe;
    std::optional<string_view> cmdline;
    string_view expected;
  };
  const std::string webkit_cmdline(
      "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess\0"
      "7\0",
      60);
  const Case cases[] = {
      {"/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess", webkit_cmdline,
       "WebKitWebProcess"},
      {"/usr/bin/firefox-esr (deleted)", std::nullopt, "firefox-esr"},
      {std::nullopt, webkit_cmdline, "WebKitWebProcess"},
      {std::nullopt, string_view("sshd: alice@pts/0\0", 18), "sshd:"},
      {std::nullopt, string_view("python3\0-m\0http.server\0", 23), "python3"},
      {std::nullopt, "", "WebKitWebProces"},  // kernel threads have an empty command line
      {std::nullopt, std::nullopt, "WebKitWebProces"},
      {"/", std::nullopt, "WebKitWebProces"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ls::process_display_name(c.exe, c.cmdline, "WebKitWebProces"), c.expected)
        << (c.exe ? *c.exe : "-") << " | " << (c.cmdline ? *c.cmdline : "-");
  }
}

TEST(ProcessList, NamesComeFromTheExecutableOrTheCommandLine) {
  FakeProc proc;
  proc.process(10, "WebKitWebProces", 300000);
  std::filesystem::create_symlink("/usr/libexec/webkit/WebKitWebProcess",
                                  proc.root.str() + "/10/exe");
  proc.process(11, "WebKitNetworkPr", 300000);
  proc.root.write("11/cmdline", std::string("/usr/libexec/WebKitNetworkProcess\0"
                                            "3\0",
                                            36));
  proc.process(12, "kworker/0:1", std::nullopt);
  const auto list = platform::process_list();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3U);
  EXPECT_EQ((*list)[0].name, "WebKitWebProcess");
  EXPECT_EQ((*list)[1].name, "WebKitNetworkProcess");
  EXPECT_EQ((*list)[2].name, "kworker/0:1");
}

TEST(MemoryHogs, ThresholdIsStrictlyAboveFiftyMegabytes) {
  const double total_mb = 1000.0;
  EXPECT_FALSE(memory_hog({1, "a", 51200}, total_mb));
  EXPECT_FALSE(memory_hog({1, "kthread", std::nullopt}, total_mb));
  const auto hog = memory_hog({4242, "chrome", 123456}, total_mb);
  ASSERT_TRUE(hog);
  EXPECT_EQ(hog->name, "chrome");
  EXPECT_EQ(hog->pid, 4242U);
  EXPECT_DOUBLE_EQ(hog->memory_mb, 120.5625);
  EXPECT_DOUBLE_EQ(hog->memory_percent, 12.05625);
  EXPECT_TRUE(memory_hog({1, "a", 51201}, total_mb));
}

TEST(MemoryHogs, KeepsTheTenHeaviestAndListingOrderForEqualOnes) {
  std::vector<MemoryHog> hogs;
  for (std::uint32_t i = 0; i < 15; ++i) hogs.push_back({"p" + std::to_string(i), i, 60.0 + i, 0});
  hogs.push_back({"twin-a", 100, 70.5, 0});
  hogs.push_back({"twin-b", 101, 70.5, 0});
  keep_heaviest(hogs);
  ASSERT_EQ(hogs.size(), 10U);
  std::vector<std::string> names;
  for (const auto& hog : hogs) names.push_back(hog.name);
  EXPECT_EQ(names, (std::vector<std::string>{"p14", "p13", "p12", "p11", "twin-a", "twin-b", "p10",
                                             "p9", "p8", "p7"}));
}

TEST(MemoryHogs, CommandListsHeavyProcessesOfTheProcTree) {
  FakeProc proc;
  proc.process(7, "kworker/0:1", std::nullopt);
  proc.process(10, "small", 51200);
  proc.process(11, "editor", 102400);
  proc.process(12, "browser", 262144);
  proc.process(13, "twin", 102400, my_uid() + 1);
  ConsoleCapture console;
  const Answer answer = get_memory_hogs(proc.sources());
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_EQ(
      json_text(answer.value()),
      R"([{"name":"browser","pid":12,"memory_mb":256.0,"memory_percent":25.0,"access":"own"},)"
      R"({"name":"editor","pid":11,"memory_mb":100.0,"memory_percent":9.765625,)"
      R"("access":"own"},)"
      R"({"name":"twin","pid":13,"memory_mb":100.0,"memory_percent":9.765625,)"
      R"("access":"other_user"}])");
  const auto lines = console.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "📊 Getting memory hogs... Total memory: 1024 MB"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  - browser: 256.0 MB (25.0%)"), lines.end());
  EXPECT_EQ(lines.back(), "✓ Found 3 memory hogs");
}

TEST(KillProcess, RefusesOtherUsersAndTheSessionsProcessesWithoutSignalling) {
  // Identifiers above the kernel's largest pid: were the refusal missed, nothing real is hit.
  constexpr std::uint32_t kOther = 2147483000;
  constexpr std::uint32_t kParent = 2147483001;
  FakeProc proc;
  proc.process(kOther, "someone-else", 1, my_uid() + 1);
  proc.process(kParent, "terminal", 1);
  proc.process(platform::own_process_id(), "brivantor", 1, my_uid(), kParent);
  EXPECT_EQ(kill_process(kOther).error(), "Cannot kill another user's process: 2147483000");
  EXPECT_EQ(kill_process(kParent).error(), "Cannot kill a process the session needs: 2147483001");
  EXPECT_EQ(kill_refusal(4321, false, ProcessAccess::OtherUser).error(),
            "Cannot kill another user's process: 4321");
}

TEST(MemoryHogs, FailsWithTheMemoryTextWhenMeminfoIsUnreadable) {
  FakeProc proc;
  proc.process(12, "browser", 262144);
  std::filesystem::remove(proc.root.path() / "meminfo");
  ConsoleCapture console;
  EXPECT_EQ(get_memory_hogs(proc.sources()).error(),
            "Impossible d'obtenir les informations sur la mémoire");
  EXPECT_EQ(get_system_performance(proc.sources()).error(),
            "Impossible d'obtenir les informations sur la mémoire");
}

TEST(SystemPerformance, PercentagesWithAnUnreadableDriveAndAStillProcessor) {
  FakeProc proc;
  ConsoleCapture console;
  const Answer answer = get_system_performance(proc.sources());
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_EQ(json_text(answer.value()),
            R"({"cpu_usage":0.0,"memory_usage":75.0,"disk_usage":null})");
  const auto lines = console.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "✗ Failed to get disk info: Impossible d'obtenir les informations du disque");
}

TEST(SystemPerformance, FiguresStayWithinBounds) {
  ConsoleCapture console;
  // More available than total (a kernel's figures are not read at one instant) is no memory in use.
  SystemFigures figures;
  figures.total_memory = 100;
  figures.used_memory = 0;
  figures.disk_total = 0;
  EXPECT_EQ(json_text(performance_json(figures)),
            R"({"cpu_usage":0.0,"memory_usage":0.0,"disk_usage":null})");

  FakeProc proc;
  proc.root.write("meminfo", "MemTotal: 100 kB\nMemAvailable: 150 kB\n");
  const auto query = system_figures_query(proc.sources());
  ASSERT_TRUE(query);
  EXPECT_EQ(query->used_memory, 0U);

  ls::set_proc_root("");
  SystemSources real;
  real.cpu_interval = std::chrono::milliseconds(50);
  real.system_drive = "/";
  const Answer live = get_system_performance(real);
  ASSERT_TRUE(live.is_ok()) << live.error();
  for (const char* key : {"cpu_usage", "memory_usage", "disk_usage"}) {
    const double value = live.value()[key].get<double>();
    EXPECT_GE(value, 0.0) << key;
    EXPECT_LE(value, 100.0) << key;
  }
}

}  // namespace
}  // namespace brivantor
