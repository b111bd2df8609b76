#include <gtest/gtest.h>

#include "commands/schedule/schedule.h"

namespace brivantor {
namespace {

const std::vector<std::string> kCategories = {"temp", "browser", "logs", "cache"};

TEST(ScheduleUnits, NamesAreOnePerJob) {
  EXPECT_EQ(schedule_name({ScheduledWork::Scan, {"quick"}, SchedulePeriod::Daily}),
            "brivantor-scan-quick");
  EXPECT_EQ(schedule_name({ScheduledWork::Scan, {"full"}, SchedulePeriod::Monthly}),
            "brivantor-scan-full");
  // The categories' order and repeats do not make another job.
  EXPECT_EQ(schedule_name({ScheduledWork::Clean, {"temp", "logs", "temp"}, SchedulePeriod::Daily}),
            schedule_name({ScheduledWork::Clean, {"logs", "temp"}, SchedulePeriod::Weekly}));
  const std::string a = schedule_name({ScheduledWork::Scan, {"/data/a"}, SchedulePeriod::Daily});
  const std::string b = schedule_name({ScheduledWork::Scan, {"/data/b"}, SchedulePeriod::Daily});
  EXPECT_EQ(a.rfind("brivantor-scan-path-", 0), 0u);
  EXPECT_NE(a, b);
}

TEST(ScheduleUnits, FoldersWhoseShortHashesAgreeGetUnitsOfTheirOwn) {
  // These two agreed on the first 32 bits of a 64-bit hash, and one replaced the other.
  const std::string a =
      schedule_name({ScheduledWork::Scan, {"/home/ana/sc/d293141"}, SchedulePeriod::Daily});
  const std::string b =
      schedule_name({ScheduledWork::Scan, {"/home/ana/sc/d420390"}, SchedulePeriod::Daily});
  EXPECT_NE(a, b);
  const std::string digest = a.substr(std::string_view("brivantor-scan-path-").size());
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
}

TEST(ScheduleUnits, TheCommandIsWhatAPersonTypes) {
  const std::string program = "/usr/bin/brivantor";
  EXPECT_EQ(schedule_command({ScheduledWork::Scan, {"quick"}, SchedulePeriod::Daily}, program),
            (std::vector<std::string>{program, "scan", "--quarantine"}));
  EXPECT_EQ(schedule_command({ScheduledWork::Scan, {"full"}, SchedulePeriod::Daily}, program),
            (std::vector<std::string>{program, "scan", "--quarantine", "/"}));
  EXPECT_EQ(
      schedule_command({ScheduledWork::Clean, {"logs", "temp"}, SchedulePeriod::Daily}, program),
      (std::vector<std::string>{program, "clean", "logs", "temp"}));
}

TEST(ScheduleUnits, ExecLineKeepsEveryWordLiteral) {
  EXPECT_EQ(systemd_exec_line({"/opt/my apps/b", "a\"b", "c\\d", "100%", "$HOME"}),
            "\"/opt/my apps/b\" \"a\\\"b\" \"c\\\\d\" \"100%%\" \"$$HOME\"");
}

TEST(ScheduleUnits, RequestsThatCannotBeScheduled) {
  const struct {
    ScheduleRequest request;
    bool fine;
  } cases[] = {
      {{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Daily}, true},
      {{ScheduledWork::Scan, {"/home/ana/My files"}, SchedulePeriod::Daily}, true},
      {{ScheduledWork::Scan, {}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Scan, {"quick", "full"}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Scan, {"relative"}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Scan, {"/a\nExecStartPost=/bin/evil"}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Scan, {std::string("/caf\xff")}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Clean, {"logs", "temp"}, SchedulePeriod::Daily}, true},
      {{ScheduledWork::Clean, {"logs", "everything"}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Clean, {}, SchedulePeriod::Daily}, false},
      {{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Hours, 1}, true},
      {{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Hours, 168}, true},
      {{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Hours, 0}, false},
      {{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Hours, 169}, false},
  };
  for (const auto& c : cases) {
    const Status problem = schedule_request_problem(c.request, kCategories);
    EXPECT_EQ(problem.ok(), c.fine)
        << (c.request.targets.empty() ? "" : c.request.targets[0]) << ": " << problem.error();
  }
}

TEST(ScheduleUnits, UnitsCatchUpMissedRunsAndReadBack) {
  const ScheduleRequest request{ScheduledWork::Clean, {"logs", "temp"}, SchedulePeriod::Weekly};
  const std::string timer = schedule_timer_unit(request);
  EXPECT_NE(timer.find("\nOnCalendar=weekly\n"), std::string::npos);
  EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
  EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos);
  const auto back = schedule_from_timer(timer);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->work, ScheduledWork::Clean);
  EXPECT_EQ(back->targets, request.targets);
  EXPECT_EQ(back->period, SchedulePeriod::Weekly);
  EXPECT_FALSE(schedule_from_timer("[Timer]\nOnCalendar=daily\n"));
  EXPECT_FALSE(schedule_from_timer("# brivantor-schedule: {\"work\":\"rm\"}\n"));

  const std::string service = schedule_service_unit(
      {ScheduledWork::Scan, {"/data/100% sure"}, SchedulePeriod::Daily}, "/usr/bin/brivantor");
  EXPECT_NE(service.find("\nExecStart=\"/usr/bin/brivantor\" \"scan\" \"--quarantine\" "
                         "\"/data/100%% sure\"\n"),
            std::string::npos);
  EXPECT_NE(service.find("Description=Brivantor scheduled scan (/data/100%% sure, daily)"),
            std::string::npos);
  EXPECT_NE(service.find("\nEnvironment=BRIVANTOR_RUN_BY=schedule\n"), std::string::npos);
}

// Every N hours from midnight: one repeating line when N divides a day, else the week's instants.
TEST(ScheduleUnits, AnIntervalInHoursBecomesCalendarLines) {
  const auto hourly = [](std::uint32_t hours) {
    return schedule_calendar({ScheduledWork::Scan, {"quick"}, SchedulePeriod::Hours, hours});
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(hourly(1), Lines{"*-*-* 00/01:00:00"});
  EXPECT_EQ(hourly(6), Lines{"*-*-* 00/06:00:00"});
  EXPECT_EQ(hourly(24), Lines{"*-*-* 00:00:00"});
  EXPECT_EQ(hourly(168), Lines{"Mon *-*-* 00:00:00"});
  EXPECT_EQ(hourly(48), (Lines{"Mon *-*-* 00:00:00", "Wed *-*-* 00:00:00", "Fri *-*-* 00:00:00",
                               "Sun *-*-* 00:00:00"}));
  const Lines five = hourly(5);
  ASSERT_EQ(five.size(), 34u);  // 0, 5, ... 165 hours into the week
  EXPECT_EQ(five[1], "Mon *-*-* 05:00:00");
  EXPECT_EQ(five[5], "Tue *-*-* 01:00:00");
  EXPECT_EQ(five.back(), "Sun *-*-* 21:00:00");
  EXPECT_EQ(schedule_calendar({ScheduledWork::Scan, {"quick"}, SchedulePeriod::Weekly}),
            Lines{"weekly"});

  const ScheduleRequest every{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Hours, 48};
  const std::string timer = schedule_timer_unit(every);
  EXPECT_NE(timer.find("\nOnCalendar=Mon *-*-* 00:00:00\nOnCalendar=Wed *-*-* 00:00:00\n"),
            std::string::npos)
      << timer;
  EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
  const auto back = schedule_from_timer(timer);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->period, SchedulePeriod::Hours);
  EXPECT_EQ(back->hours, 48u);
  // A marker whose interval is missing or out of bounds is no schedule of ours.
  for (const char* marker :
       {R"({"work":"scan","targets":["quick"],"period":"hours"})",
        R"({"work":"scan","targets":["quick"],"period":"hours","hours":0})",
        R"({"work":"scan","targets":["quick"],"period":"hours","hours":-6})",
        R"({"work":"scan","targets":["quick"],"period":"hours","hours":999})"}) {
    EXPECT_FALSE(schedule_from_timer("# brivantor-schedule: " + std::string(marker) + "\n"))
        << marker;
  }
}

TEST(ScheduleUnits, BothUnitsCarryTheMarkerAGuardOnTheProgramAndATimeLimit) {
  const ScheduleRequest scan{ScheduledWork::Scan, {"quick"}, SchedulePeriod::Daily};
  const ScheduleRequest clean{ScheduledWork::Clean, {"logs"}, SchedulePeriod::Daily};
  const std::string program = "/opt/100% apps/brivantor";
  for (const auto& request : {scan, clean}) {
    const std::string service = schedule_service_unit(request, program);
    EXPECT_TRUE(written_by_program(service)) << service;
    EXPECT_TRUE(written_by_program(schedule_timer_unit(request)));
    // Set under [Unit], where systemd reads conditions; the program's path taken literally.
    EXPECT_NE(service.find("[Unit]\nDescription="), std::string::npos);
    EXPECT_LT(service.find("\nConditionPathExists=/opt/100%% apps/brivantor\n"),
              service.find("[Service]"));
    EXPECT_NE(service.find("\nTimeoutStartSec="), std::string::npos) << service;
  }
  EXPECT_FALSE(written_by_program("[Unit]\nDescription=my backup\n"));
  EXPECT_FALSE(written_by_program("\n# brivantor-schedule: {}\n"));
  EXPECT_FALSE(written_by_program(""));
}

}  // namespace
}  // namespace brivantor
