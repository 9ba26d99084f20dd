#include "driver/run.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/fatal_error.h"
#include "platform/piece_reader.h"
#include "platform/output.h"

namespace tavrin {
namespace {

const std::string k_banner = "\nTAVRIN version 1.11\n\n\n";
const std::string k_usage =
    "Usage: TAVRIN Quorvixlog <Quorvixlog2...> </cconfigfile>\n\n"
    "     switches:  /c - configuration file\n\n";
const std::string k_bel = "\x07";

// Files held in memory. Every open is recorded, and so is every file whose
// reader went on to the end of its data. A file listed in `failing` hands
// out its contents and then fails instead of reporting the end.
class FakeFiles : public FileOpener {
 public:
  std::map<std::string, std::string> contents;
  std::set<std::string> failing;
  std::vector<std::string> opened;
  std::vector<std::string> finished;

  std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) override {
    opened.push_back(path);
    const auto found = contents.find(path);
    if (found == contents.end()) {
      reason = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<Source>(*this, path, found->second, failing.count(path) != 0);
  }

 private:
  class Source : public ByteSource {
   public:
    Source(FakeFiles& files, std::string path, const std::string& bytes, bool fails)
        : files_(files), path_(std::move(path)), bytes_(bytes, 7), fails_(fails) {}

    std::size_t read(char* buffer, std::size_t size) override {
      const std::size_t n = bytes_.read(buffer, size);
      if (n == 0) {
        if (fails_) throw ReadFailure("device error");
        files_.finished.push_back(path_);
      }
      return n;
    }

   private:
    FakeFiles& files_;
    std::string path_;
    MemorySource bytes_;  // views the string held in the map
    bool fails_;
  };
};

// Output that is lost: every write is accepted, the flush reports failure.
class FailingSink : public Sink {
 public:
  void write(std::string_view) override {}
  bool flush() override { return false; }
};

LocalTime fixed_time() { return LocalTime{14, 5, 4, 2, 92}; }

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run_with(FakeFiles& files, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "TAVRIN");
  StringSink out;
  StringSink err;
  Platform platform{out, err, files, fixed_time};
  const int status = run(arguments, platform);
  return {status, out.text(), err.text()};
}

std::string field(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string rule(char byte) { return std::string(75, byte) + "\n"; }

// One session of ALPHA: 12 minutes, 600 bytes received, 10 created, 40 sent.
const std::string k_alpha_session =
    "03/01/92  14:00 Session Started\n"
    "14:01 Packet Received from ALPHA : 600\n"
    "14:02 Packet Successfully Created (10 bytes)\n"
    "14:03 Packet Successfully Sent (40 bytes)\n"
    "03/01/92  14:12 Session Complete\n";

const std::string k_beta_session =
    "03/02/92  09:00 Session Started\n"
    "09:01 Packet Received from BETA : 300\n"
    "03/02/92  09:05 Session Complete\n";

bool has_node_block(const std::string& out, const std::string& name) {
  return out.find("\n\n" + field(name, 10)) != std::string::npos;
}

std::string title_start(const std::string& config_field) {
  return rule('\xCD') + "Config: " + config_field + "HUB Activity" + std::string(11, ' ') +
         "14:05 on 04/02/92\n";
}

std::string named_title(const std::string& display) {
  return title_start(field(display, 13) + std::string(10, ' '));
}

TEST(RunTest, WholeOutputOfASimpleRun) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  const Outcome got = run_with(files, {"a.log"});

  const std::string expected =
      k_banner + title_start("NONE" + std::string(19, ' ')) + rule('\xCD') +
      "Node      Times on              Total Nodes           Time HH:MM\n" + std::string(10, ' ') +
      "Bytes Received        Bytes Sent            Total Bytes\n" +
      "          % of Total            % of Total            % of Total\n" + rule('\xCD') +
      "   HUB    " + field("1", 22) + field("1", 22) + "00:12\n" + "  TOTAL   " + field("600", 22) +
      field("50", 22) + field("650", 22) + "\n" + rule('\xCD') + "\n" + field("ALPHA", 10) +
      field("1", 22) + std::string(22, ' ') + "00:12\n" + std::string(10, ' ') + field("600", 22) +
      field("50", 22) + field("650", 22) + "\n" + std::string(10, ' ') + "92.3077% " +
      std::string(13, ' ') + "7.6923% " + std::string(14, ' ') + "100.0000% \n\n";
  EXPECT_EQ(got.out, expected);
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "");
}

TEST(RunTest, NoArgumentsPrintsUsageAndExits8) {
  FakeFiles files;
  files.contents["TAVRIN.CFG"] = "dollars=100000\n";
  const Outcome got = run_with(files, {});
  EXPECT_EQ(got.out, k_banner + k_usage + k_bel);
  EXPECT_EQ(got.status, 8);
  EXPECT_TRUE(files.opened.empty());
}

TEST(RunTest, InvalidOptionEndsTheRunBeforeAnyLog) {
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
    std::vector<std::string> finished;  // files read to their end
  };
  const Case cases[] = {
      {{"/x"}, "/x", {}},
      {{"-"}, "-", {}},
      {{"/"}, "/", {}},
      {{"-xc"}, "-xc", {}},
      {{"a.log", "/x"}, "/x", {}},
      {{"/ca.cfg", "/q", "a.log"}, "/q", {"a.cfg"}},
      {{"a.log", "-Ca.cfg", "/zz", "/cnosuch.cfg"}, "/zz", {"a.cfg"}},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.cfg"] = "include=ALPHA\n";
    files.contents["a.log"] = k_alpha_session;
    files.contents["TAVRIN.CFG"] = "";
    const Outcome got = run_with(files, c.arguments);
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(got.out, k_banner + "Invalid option: " + c.shown + "\n\n" + k_usage + k_bel);
    EXPECT_EQ(got.status, 9);
    EXPECT_EQ(files.finished, c.finished);
    for (const std::string& path : files.opened) EXPECT_NE(path, "a.log");
    EXPECT_EQ(got.err, "");
  }
}

TEST(RunTest, FilesThatCannotBeOpenedOrRead) {
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
    int status;
  };
  const std::string config_error = "Error opening config file!\n\n";
  const std::string log_error = "Error opening log file!\n\n";
  const Case cases[] = {
      {{"nosuch.log"}, log_error, 7},
      {{"a.log", "nosuch.log"}, log_error, 7},
      {{"bad.log"}, log_error, 7},
      {{"a.log", "/cnosuch.cfg"}, config_error, 6},
      {{"/c"}, config_error, 6},
      {{"-C", "a.log"}, config_error, 6},
      {{"/cbad.cfg", "a.log"}, config_error, 6},
      {{"/ca.cfg", "/cbad.cfg"}, config_error, 6},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session;
    files.contents["a.cfg"] = "dollars=10\n";
    files.contents["bad.log"] = k_alpha_session + k_beta_session;
    files.contents["bad.cfg"] = "include=ALPHA\n";
    files.failing = {"bad.log", "bad.cfg"};
    const Outcome got = run_with(files, c.arguments);
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(got.out, k_banner + k_usage + c.text + k_bel);
    EXPECT_EQ(got.status, c.status);
  }
}

TEST(RunTest, EmptyPathAfterTheLetterIsTriedAsIs) {
  FakeFiles files;
  files.contents["TAVRIN.CFG"] = "";
  const Outcome got = run_with(files, {"/c"});
  EXPECT_EQ(got.status, 6);
  EXPECT_EQ(files.opened, std::vector<std::string>{""});
}

TEST(RunTest, ErrorTextsWhileReading) {
  std::string long_log = "03/01/92  14:00 Session Started\n";
  for (int i = 0; i < 70000; ++i) long_log += "filler line\n";
  std::string many_nodes;
  for (int i = 0; i < 201; ++i) {
    many_nodes += "14:01 Packet Received from N" + std::to_string(1000 + i) + " : 1\n";
  }
  struct Case {
    std::string file;  // a log, or a configuration when it ends in .cfg
    std::string contents;
    std::string text;
    int status;
  };
  const Case cases[] = {
      {"a.log",
       k_alpha_session + "03/02/92  09:00 Session Started\n" + "03/02/92  10:00 Session Started\n",
       "Error in log file at line number 7.\nMissing Session End line.", 1},
      {"a.log", long_log + "03/02/92  09:00 Session Started\n",
       "Error in log file at line number 70002.\nMissing Session End line.", 1},
      {"a.log", many_nodes,
       "More nodes listed in logfile than program can handle! \n"
       "Contact author for updated version.",
       2},
      {"a.log", "03/01/92  14:12 Session Complete\n",
       "Error in log file at line number 1. \nSession End before a Session Start.", 3},
      {"a.log", k_alpha_session + long_log.substr(32) + "03/01/92  14:12 Session Complete\n",
       "Error in log file at line number 70006. \nSession End before a Session Start.", 3},
      {"a.log", "03/01/92  1x:00 Session Started\n", "An invalid date was found.\n", 4},
      {"a.cfg", "begindate=03/1/92\n", "An invalid date was found.\n", 4},
      {"a.cfg", "enddate=03/01/92\nbegindate=03/02/92\n",
       "The end date is after the start date.\n\n", 9},
      {"a.cfg", "dollars=100000\n", "The dollar value exceeds program limits.\n\n", 10},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents[c.file] = c.contents;
    files.contents["b.log"] = k_beta_session;
    const bool is_config = c.file.ends_with(".cfg");
    const Outcome got =
        is_config ? run_with(files, {"b.log", "/c" + c.file}) : run_with(files, {c.file});
    SCOPED_TRACE(c.text);
    EXPECT_EQ(got.out, k_banner + c.text + k_bel);
    EXPECT_EQ(got.status, c.status);
    if (is_config) {
      EXPECT_EQ(files.opened, std::vector<std::string>{c.file});
    }
  }
}

TEST(RunTest, ConfigAfterALogFileIsReadFirst) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session + k_beta_session;
  files.contents["beta.cfg"] = "include=beta\n";
  const Outcome got = run_with(files, {"a.log", "/cbeta.cfg"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(files.opened, (std::vector<std::string>{"beta.cfg", "a.log"}));
  EXPECT_TRUE(got.out.starts_with(k_banner + named_title("BETA.CFG")));
  EXPECT_TRUE(has_node_block(got.out, "BETA"));
  EXPECT_FALSE(has_node_block(got.out, "ALPHA"));
}

TEST(RunTest, EveryConfigOptionIsReadAndTheLastIsNamed) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  files.contents["first.cfg"] = "dollars=250\n";
  files.contents["second.cfg"] = "; nothing here\n";
  files.contents["TAVRIN.CFG"] = "include=NOBODY\n";
  const Outcome got = run_with(files, {"-cfirst.cfg", "a.log", "/Csecond.cfg"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(files.opened, (std::vector<std::string>{"first.cfg", "second.cfg", "a.log"}));
  EXPECT_TRUE(got.out.starts_with(k_banner + named_title("SECOND.CFG"))) << got.out;
  // The dollars of the first file are still on after the second.
  EXPECT_NE(got.out.find("\nDollars   Bytes Received"), std::string::npos);
  EXPECT_NE(got.out.find("\n$250.00   600"), std::string::npos);
}

TEST(RunTest, DefaultConfigIsTriedOnlyWithoutAConfigOption) {
  {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session + k_beta_session;
    const Outcome got = run_with(files, {"a.log"});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(files.opened, (std::vector<std::string>{"TAVRIN.CFG", "a.log"}));
    EXPECT_TRUE(got.out.starts_with(k_banner + title_start("NONE" + std::string(19, ' '))));
    EXPECT_TRUE(has_node_block(got.out, "ALPHA"));
    EXPECT_TRUE(has_node_block(got.out, "BETA"));
  }
  {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session + k_beta_session;
    files.contents["TAVRIN.CFG"] = "exclude=ALPHA\n";
    const Outcome got = run_with(files, {"a.log"});
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out.starts_with(k_banner + named_title("TAVRIN.CFG")));
    EXPECT_FALSE(has_node_block(got.out, "ALPHA"));
    EXPECT_TRUE(has_node_block(got.out, "BETA"));
  }
  {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session;
    files.contents["TAVRIN.CFG"] = k_alpha_session + "broken";
    files.failing = {"TAVRIN.CFG"};
    const Outcome got = run_with(files, {"a.log"});
    EXPECT_EQ(got.out, k_banner + k_usage + "Error opening config file!\n\n" + k_bel);
    EXPECT_EQ(got.status, 6);
  }
}

TEST(RunTest, LongConfigPathIsUsedWhole) {
  const std::string path = std::string(90, 'd') + "/hub.cfg";
  FakeFiles files;
  files.contents[path] = "dollars=5\n";
  files.contents[path.substr(0, 80)] = "dollars=100000\n";
  files.contents["a.log"] = k_alpha_session;
  const Outcome got = run_with(files, {"/c" + path, "a.log"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(files.opened, (std::vector<std::string>{path, "a.log"}));
  EXPECT_TRUE(got.out.starts_with(k_banner + named_title("HUB.CFG")));

  FakeFiles cut;
  cut.contents[path.substr(0, 80)] = "";
  EXPECT_EQ(run_with(cut, {"/c" + path}).status, 6);
}

TEST(RunTest, SameLogTwiceCountsTwice) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  const Outcome got = run_with(files, {"a.log", "a.log"});
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(
      got.out.find("\n  TOTAL   " + field("1,200", 22) + field("100", 22) + field("1,300", 22)),
      std::string::npos);
}

// Past 2^53 the order of the sums shows: (2^53 + 1) + 1 is 2^53, while
// 2^53 + (1 + 1) is 2^53 + 2. Against a grand total added in that other
// order the received share would fall just below 100 and take 13 blanks
// after it instead of 11.
TEST(RunTest, TotalsAddReceivedAndSentFirst) {
  FakeFiles files;
  files.contents["a.log"] =
      "03/01/92  14:00 Session Started\n"
      "14:01 Packet Received from ALPHA : 9007199254740992\n"
      "14:02 Packet Successfully Created (1 bytes)\n"
      "14:03 Packet Successfully Sent (1 bytes)\n"
      "03/01/92  14:12 Session Complete\n";
  const Outcome got = run_with(files, {"a.log"});
  EXPECT_EQ(got.status, 0);
  const std::string big = "9,007,199,254,740,992";
  const std::string blanks(10, ' ');
  EXPECT_NE(got.out.find("\n  TOTAL   " + big + " " + field("2", 22) + big + " \n"),
            std::string::npos)
      << got.out;
  EXPECT_TRUE(got.out.ends_with(field("ALPHA", 10) + field("1", 22) + std::string(22, ' ') +
                                "00:12\n" + blanks + big + " " + field("2", 22) + big + " \n" +
                                blanks + "100.0000% " + std::string(11, ' ') + "0.0000% " +
                                std::string(14, ' ') + "100.0000% \n\n"))
      << got.out;
}

TEST(RunTest, LostOutputTurnsSuccessInto5) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  const std::vector<std::vector<std::string>> runs = {{"a.log"}, {}, {"nosuch.log"}, {"/x"}};
  const int statuses[] = {5, 8, 7, 9};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::vector<std::string> arguments = runs[i];
    arguments.insert(arguments.begin(), "TAVRIN");
    FailingSink out;
    StringSink err;
    Platform platform{out, err, files, fixed_time};
    EXPECT_EQ(run(arguments, platform), statuses[i]) << i;
    EXPECT_EQ(err.text(), statuses[i] == 5 ? "Error writing report!\n" : "") << i;
  }
}

}  // namespace
}  // namespace tavrin
