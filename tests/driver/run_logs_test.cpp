#include "driver/run_logs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/failing_allocation.h"
#include "driver/run.h"
#include "log/parallel_reading.h"
#include "os/output.h"

namespace tavrin {
namespace {

// Logs held in memory that open ahead of their turn, from any thread, as a
// system's regular files do. A path not in `contents` does not open; one
// in `failing` hands out its bytes and then fails. Standard input is a
// pipe: it is never opened ahead, and a second reading goes on where the
// first stopped.
class MemoryLogs : public FileOpener {
 public:
  std::map<std::string, std::string> contents;
  std::set<std::string> failing;
  std::optional<std::string> standard_input;
  std::atomic<std::size_t> opened_ahead{0};

  std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) override {
    const auto found = contents.find(path);
    if (found == contents.end()) {
      reason = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<File>(found->second, FileIdentity{1, std::hash<std::string>{}(path)},
                                  failing.count(path) != 0);
  }

  // Whether files open ahead; where not, each log is read in its turn on
  // its own, as a run of one log is.
  bool ahead = true;

  std::unique_ptr<ByteSource> open_ahead(const std::string& path) override {
    if (!ahead) return nullptr;
    ++opened_ahead;
    std::string reason;
    return open(path, reason);
  }

  std::unique_ptr<ByteSource> open_standard_input(std::string& reason) override {
    if (!standard_input) {
      reason = "Bad file descriptor";
      return nullptr;
    }
    if (!input_) input_.emplace(*standard_input, 4096);
    return std::make_unique<Pipe>(*input_);
  }

 private:
  class File : public ByteSource, public PositionalSource {
   public:
    File(const std::string& bytes, FileIdentity identity, bool fails)
        : bytes_(bytes, 3000), identity_(identity), fails_(fails) {}
    std::size_t read(char* buffer, std::size_t size) override {
      const std::size_t n = bytes_.read(buffer, size);
      if (n == 0 && fails_) throw ReadFailure("device error");
      return n;
    }
    const PositionalSource* positional() const override { return this; }
    std::optional<FileIdentity> identity() const override { return identity_; }
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const override {
      return bytes_.read_at(offset, buffer, size);
    }

   private:
    MemorySource bytes_;
    FileIdentity identity_;
    bool fails_;
  };

  class Pipe : public ByteSource {
   public:
    explicit Pipe(MemorySource& input) : input_(input) {}
    std::size_t read(char* buffer, std::size_t size) override { return input_.read(buffer, size); }

   private:
    MemorySource& input_;
  };

  std::optional<MemorySource> input_;
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& got) {
  return out << "status " << got.status << "\n--- out\n" << got.out << "--- err\n" << got.err;
}

LocalTime fixed_time() { return LocalTime{14, 5, 4, 2, 92}; }

// `failing`: the allocation of this thread, from the run's start, that
// fails; `failed` tells whether it came. Out of memory where no file is
// read ends the program as its main ends it.
Outcome run_on(MemoryLogs& files, std::vector<std::string> arguments, std::size_t threads,
               std::optional<std::size_t> failing = std::nullopt, bool* failed = nullptr) {
  arguments.insert(arguments.begin(), "TAVRIN");
  StringSink out;
  StringSink err;
  Platform platform{out, err, files, fixed_time, Surroundings{.threads = threads}};
  if (failing) fail_allocation(*failing);
  int status = 7;
  bool escaped = false;
  try {
    status = run(arguments, platform);
  } catch (const std::bad_alloc&) {
    escaped = true;
  }
  if (failing) *failed = allocation_failed();
  if (escaped) return {status, out.text(), err.text() + "tavrin: out of memory\n"};
  return {status, out.text(), err.text()};
}

std::string date(int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/92", 1 + day / 28, 1 + day % 28);
  return text;
}

std::string node(int n) { return "N" + std::to_string(n); }

// A day's log: three sessions, the last of every fourth day left open for
// the next day's log to complete; `nodes` names in turn.
std::string day_log(int day, int nodes) {
  std::string text;
  if (day % 4 == 1) text += date(day) + "  00:02 Session Complete\n";
  for (int s = 0; s < 3; ++s) {
    const std::string hour = std::to_string(10 + 3 * s);
    text += date(day) + "  " + hour + ":00 Session Started\n";
    text += hour + ":01 Packet Received from " + node((day * 3 + s) % nodes) + " : " +
            std::to_string(100 + day * 7 + s) + "\n";
    text += hour + ":02 Packet Successfully Created (" + std::to_string(day + s) + " bytes)\n";
    text += hour + ":03 Packet Successfully Sent (" + std::to_string(2 * day + s) + " bytes)\n";
    if (s < 2 || day % 4 != 0)
      text += date(day) + "  " + hour + ":1" + std::to_string(s) + " Session Complete\n";
  }
  return text;
}

std::string day_name(int day) { return "d" + std::to_string(day) + ".log"; }

// Logs of days 0 to `days` - 1, named in order.
std::vector<std::string> add_days(MemoryLogs& files, int days, int nodes = 30) {
  std::vector<std::string> names;
  for (int day = 0; day < days; ++day) {
    files.contents[day_name(day)] = day_log(day, nodes);
    names.push_back(day_name(day));
  }
  return names;
}

// Half a byte of N0 on each of two days, received or sent, in a log of
// its own; then a log of sessions of that second day, N0's among them.
std::vector<std::string> halves_then_sums(MemoryLogs& files, bool sent) {
  auto received = [](int day, const std::string& time, int n, const std::string& amount) {
    std::string line = date(day) + "  " + time;
    line.resize(27, ' ');
    return line + node(n) + " Packet Received from : " + amount + " bytes\n";
  };
  auto sent_line = [](int day, const std::string& time, const std::string& amount) {
    return date(day) + "  " + time + "  Packet Successfully Sent (" + amount + " bytes)\n";
  };
  std::string& halves = files.contents["halves.log"];
  for (const int day : {5, 6}) {
    halves +=
        date(day) + "  10:00 Session Started\n" + received(day, "10:01", 0, sent ? "1" : "0.5") +
        (sent ? sent_line(day, "10:01", "0.5") : "") + date(day) + "  10:02 Session Complete\n";
  }
  std::string& whole = files.contents["whole.log"];
  for (int s = 0; s < 40; ++s) {
    whole += date(6) + "  11:00 Session Started\n" + received(6, "11:01", s % 5, "100") +
             sent_line(6, "11:01", "7") + date(6) + "  11:02 Session Complete\n";
  }
  return {"--format=json", "--by=day", "halves.log", "whole.log"};
}

// The same report, output, warnings and status, whatever the number of
// threads that read the logs as a series, as when each is read on its own,
// one after another.
TEST(RunLogs, ManyLogsReportAsReadOneAfterAnother) {
  struct Case {
    std::string name;
    std::function<std::vector<std::string>(MemoryLogs&)> set_up;  // the arguments
    int status;
    std::string in_err;  // a part of standard error
  };
  const Case cases[] = {
      {"sessions across the logs", [](MemoryLogs& files) { return add_days(files, 60); }, 0, ""},
      {"the figures per day",
       [](MemoryLogs& files) {
         std::vector<std::string> names = add_days(files, 60);
         names.insert(names.begin(), {"--format=json", "--by=day"});
         return names;
       },
       0, ""},
      {"sessions of an excluded node among them",
       [](MemoryLogs& files) {
         files.contents["x.cfg"] = "exclude=N5\nexclude=N17\n";
         std::vector<std::string> names = add_days(files, 60);
         names.insert(names.begin(), "/cx.cfg");
         return names;
       },
       0, ""},
      // The skip of a session out of the range ends with its log, and the
      // next log's Session Complete is then an error.
      {"a skip across the logs",
       [](MemoryLogs& files) {
         files.contents["r.cfg"] = "begindate=" + date(0) + "\nenddate=" + date(30) + "\n";
         std::vector<std::string> names = add_days(files, 60);
         names.insert(names.begin(), "/cr.cfg");
         return names;
       },
       3, "d33.log:1"},
      {"an error in a late log",
       [](MemoryLogs& files) {
         std::vector<std::string> names = add_days(files, 60);
         files.contents[day_name(47)] += date(47) + "  23:00 Session Complete\n";
         return names;
       },
       3, "d47.log"},
      {"the first error in the order of the logs",
       [](MemoryLogs& files) {
         std::vector<std::string> names = add_days(files, 60);
         files.contents[day_name(30)] =
             "01/01/92  10:00 Session Started\n"
             "01/01/92  10:01 Session Started\n";
         files.contents.erase(day_name(50));
         files.failing.insert(day_name(40));
         return names;
       },
       1, "d30.log:2"},
      {"a log that cannot be opened late in the order",
       [](MemoryLogs& files) {
         std::vector<std::string> names = add_days(files, 60);
         files.contents.erase(day_name(50));
         files.failing.insert(day_name(55));
         return names;
       },
       7, "d50.log: cannot open"},
      {"a log that cannot be read late in the order",
       [](MemoryLogs& files) {
         std::vector<std::string> names = add_days(files, 60);
         files.failing.insert(day_name(44));
         return names;
       },
       7, "d44.log: cannot read log file: device error"},
      {"standard input twice, a log twice, a copy, an end mark, an empty and a binary log",
       [](MemoryLogs& files) {
         std::vector<std::string> days = add_days(files, 40);
         files.standard_input = day_log(42, 30) + "\x1A" + day_log(43, 30);
         files.contents["copy.log"] = files.contents[day_name(14)];
         files.contents["empty.log"] = "";
         files.contents["binary.log"] = std::string("\x1F\x8B\x08\x00", 4) + "xyz";
         // The end mark after the second session: what follows counts for nothing.
         std::string& marked = files.contents[day_name(22)];
         const std::string end = "Session Complete\n";
         marked.insert(marked.find(end, marked.find(end) + 1) + end.size(), "\x1A");
         std::vector<std::string> names{"--"};
         for (int day = 0; day < 40; ++day) {
           names.push_back(days[static_cast<std::size_t>(day)]);
           if (day == 9) names.push_back("-");
           if (day == 17) names.push_back("empty.log");
           if (day == 21) names.push_back(day_name(3));
           if (day == 26) names.push_back("binary.log");
           if (day == 30) names.push_back("copy.log");
         }
         names.push_back("-");
         return names;
       },
       0, "same"},
      {"the 201st node in a late log", [](MemoryLogs& files) { return add_days(files, 90, 250); },
       2, "201"},
      // One by one, half a byte of N0 on each of two days: N0's sum is
      // whole, its second day's is not. The next log's sums of N0 for that
      // day must still come to what adding them one by one gives.
      {"a day's sum received that is not whole, before sums of that day",
       [](MemoryLogs& files) { return halves_then_sums(files, false); }, 0, ""},
      {"a day's sum sent that is not whole, before sums of that day",
       [](MemoryLogs& files) { return halves_then_sums(files, true); }, 0, ""},
      {"a big log among small ones",
       [](MemoryLogs& files) {
         std::vector<std::string> names = add_days(files, 30);
         std::string& big = files.contents[day_name(15)];
         while (big.size() < k_default_threads_from) big += day_log(15, 30);
         return names;
       },
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryLogs one;
    one.ahead = false;
    const std::vector<std::string> arguments = c.set_up(one);
    const Outcome expected = run_on(one, arguments, 1);
    EXPECT_EQ(expected.status, c.status) << expected;
    EXPECT_NE(expected.err.find(c.in_err), std::string::npos) << expected;
    for (const std::size_t threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      MemoryLogs files;
      c.set_up(files);
      EXPECT_EQ(run_on(files, arguments, threads), expected);
      EXPECT_GT(files.opened_ahead.load(), 0u);
    }
  }
}

// An error early in a log of many batches comes while the thread that
// scans it is still reading it: the run ends with that error, the log being
// read to no purpose but safely (the sanitizers' leg tells).
TEST(RunLogs, AnErrorEarlyInALogStillBeingRead) {
  MemoryLogs one;
  one.ahead = false;
  std::vector<std::string> arguments = add_days(one, 30);
  std::string& long_log = one.contents[day_name(20)];
  long_log = date(20) + "  00:01 Session Complete\n";
  while (long_log.size() < 1000000) long_log += day_log(19, 30);
  const Outcome expected = run_on(one, arguments, 1);
  ASSERT_EQ(expected.status, 3) << expected;
  for (int round = 0; round < 20; ++round) {
    MemoryLogs files;
    files.contents = one.contents;
    ASSERT_EQ(run_on(files, arguments, 8), expected) << "round " << round;
  }
}

// Memory that runs out for any one allocation of the run's thread ends the
// run with "out of memory" (status 7) or leaves the report as it is: where
// a series cannot be made, the logs are read one after another, and where
// a helper thread cannot start, the others read its share.
TEST(RunLogs, AnAllocationThatFailsGivesTheReportOrOutOfMemory) {
  for (const std::size_t threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    MemoryLogs plain;
    const std::vector<std::string> arguments = add_days(plain, 6);
    const Outcome expected = run_on(plain, arguments, threads);
    ASSERT_EQ(expected.status, 0);
    std::size_t reports = 0;
    bool failed = true;
    std::size_t index = 0;
    for (; failed && index < 100000; ++index) {
      MemoryLogs files;
      add_days(files, 6);
      const Outcome got = run_on(files, arguments, threads, index, &failed);
      if (got == expected) {
        reports += failed ? 1 : 0;
        continue;
      }
      EXPECT_EQ(got.status, 7) << "allocation " << index << "\n" << got;
      EXPECT_NE(got.err.find("out of memory"), std::string::npos) << "allocation " << index;
    }
    EXPECT_FALSE(failed);
    // Some allocations the run can do without.
    EXPECT_GT(reports, 0u);
  }
}

}  // namespace
}  // namespace tavrin
