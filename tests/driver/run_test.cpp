/*
 * Runs the whole program in memory through run() and compares its standard output, standard error
 * and exit status with exact text. Most tests fill a FakeFiles map with logs and configuration
 * files, call run_with, which builds the Platform around string sinks, and then look at the
 * Outcome; the lists of opened and finished paths in FakeFiles show what was read and in which
 * order. Tests that need a special sink, one that loses its output or one that marks rules, build
 * the Platform themselves. Expected reports are put together from small helpers that know the
 * column widths, and the clock is fixed so that titles can be compared byte for byte.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/fatal_error.h"
#include "dostext/piece_reader.h"
#include "log/parallel_reading.h"
#include "os/output.h"
#include "os/scratch_path.h"

namespace tavrin {
namespace {

// Starts the standard output of the text form, in error runs as well; --help, --version and the
// other report forms print without it.
const std::string k_banner = "\nTAVRIN version 1.11\n\n\n";
const std::string k_usage =
    "Usage: TAVRIN Quorvixlog <Quorvixlog2...> </cconfigfile>\n\n"
    "     switches:  /c - configuration file\n\n";
// Comes last in the output of text runs that fail with a message, so the expected strings end with
// it. Reports that succeed do not carry it.
const std::string k_bel = "\x07";

// Files held in memory. Every open is recorded, and so is every file whose
// reader went on to the end of its data. A file listed in `failing` hands
// out its contents and then fails instead of reporting the end.
class FakeFiles : public FileOpener {
 public:
  // Keys are paths spelled exactly as the run passes them to open, so "hub.log" and "./hub.log"
  // would be two files. An open source views the string in here, so an entry must not be changed
  // or erased while a run is reading it.
  std::map<std::string, std::string> contents;
  // A path listed here must be in `contents` too: open looks there first, and a file missing from
  // it is refused before this set matters.
  std::set<std::string> failing;
  // Holds attempts, not successes: a path is added before it is looked up. A run without a default
  // configuration therefore still shows {"TAVRIN.CFG", "a.log"}.
  std::vector<std::string> opened;
  // Grows at a read that returns 0 bytes, so the exact lists expected by the tests also mean that
  // the end of a file is asked for once per opening.
  std::vector<std::string> finished;

  // Standard input, when there is one.
  std::optional<std::string> standard_input;

  bool file_exists(const std::string& path) override { return contents.count(path) != 0; }
  std::set<std::string> directories;
  bool directory_exists(const std::string& path) override { return directories.count(path) != 0; }
  // The current directory holds the files of `contents` without a '/'.
  std::string name_in_other_case(const std::string& name) override {
    // The exact spelling is skipped, so a result always differs from `name` in its letters' case.
    // With several candidates the first in the map's key order is returned.
    for (const auto& [path, bytes] : contents) {
      if (path != name && path.find('/') == std::string::npos && same_but_for_case(path, name))
        return path;
    }
    // An empty string says that there is no such file.
    return {};
  }
  // Paths as the current directory sees them; none given: the system's
  // form cannot tell.
  std::map<std::string, std::string> relative;
  std::string relative_path(const std::string& path) override {
    // A path without an entry gives an empty string, on which the tests expect a hint that offers
    // no relative path.
    const auto found = relative.find(path);
    return found == relative.end() ? std::string() : found->second;
  }

  // Recorded as "-" among the opened and the finished.
  std::unique_ptr<ByteSource> open_standard_input(std::string& reason) override {
    opened.push_back("-");
    // No value means that standard input cannot be opened, which is not the same as an empty
    // string, an input that opens and ends at once.
    if (!standard_input) {
      reason = "Bad file descriptor";
      return nullptr;
    }
    // The string is not used up by reading: a second "-" in the same run gets the whole text
    // again, which the test with two dashes counts on.
    return std::make_unique<Source>(*this, "-", *standard_input, false);
  }

  std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) override {
    opened.push_back(path);
    const auto found = contents.find(path);
    if (found == contents.end()) {
      reason = "No such file or directory";
      return nullptr;
    }
    // The source refers to the string inside the map instead of a copy. Adding other files does
    // not disturb it, since a std::map keeps its elements in place.
    return std::make_unique<Source>(*this, path, found->second, failing.count(path) != 0);
  }

 private:
  class Source : public ByteSource {
   public:
    Source(FakeFiles& files, std::string path, const std::string& bytes, bool fails)
        : files_(files), path_(std::move(path)), bytes_(bytes, 7), fails_(fails) {}

    // Data is handed out first and the end is judged only when nothing is left, so a failing file
    // has already delivered its full contents when it fails. This lets the tests show that a log
    // read almost to the end still yields no report.
    std::size_t read(char* buffer, std::size_t size) override {
      const std::size_t n = bytes_.read(buffer, size);
      if (n == 0) {
        // Thrown before the path is recorded, so a failing file is among the opened but not among
        // the finished.
        if (fails_) throw ReadFailure("device error");
        files_.finished.push_back(path_);
      }
      return n;
    }

   private:
    // Refers back to the opener to record the end of the file, so a source must not outlive the
    // FakeFiles that made it.
    FakeFiles& files_;
    std::string path_;
    MemorySource bytes_;  // views the string held in the map
    bool fails_;
  };
};

// Output that is lost: every write is accepted, the flush reports failure.
class FailingSink : public Sink {
 public:
  explicit FailingSink(std::string reason) : reason_(std::move(reason)) {}
  void write(std::string_view) override {}
  // The loss shows here alone, after the writes have been accepted, so a run has to look at the
  // result of the flush to notice it.
  bool flush() override { return false; }
  // May be empty; the message is then expected to end after "cannot write the report", without a
  // colon and a reason.
  std::string failure() const override { return reason_; }

 private:
  std::string reason_;
};

// The values are hour, minute, month, day and year: the titles show them as "14:05 on 04/02/92".
// Changing one means changing title_start as well.
LocalTime fixed_time() { return LocalTime{14, 5, 4, 2, 92}; }

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Takes the arguments without the program name, by value, so a caller's case table stays as it
// was. The opener is taken by reference: its lists of opened and finished files go on growing when
// a test runs twice with the same object.
Outcome run_with(FileOpener& files, std::vector<std::string> arguments,
                 Surroundings surroundings = {}) {
  // run() expects the program's name as the first element, as in argv; an empty list from a test
  // thus becomes a command line without arguments.
  arguments.insert(arguments.begin(), "TAVRIN");
  StringSink out;
  StringSink err;
  Platform platform{out, err, files, fixed_time, surroundings};
  const int status = run(arguments, platform);
  // The texts are copied out, since both sinks end with this call.
  return {status, out.text(), err.text()};
}

// Shows where the rules come as rules: each as "[rule N]", N its bytes.
class RuleMarkingSink : public StringSink {
 public:
  // Takes the place of drawing the line, so a rule that was passed on as a rule can be told from
  // one that was already turned into bytes. A rule of the report shows up as "[rule 75]".
  void write_rule(std::string_view rule) override {
    write("[rule " + std::to_string(rule.size()) + "]");
  }
};

// Pads with blanks on the right and never cuts: field("600", 22) is 3 digits and 19 blanks, while
// a text of 22 bytes or more comes back unchanged, with no blank after it.
std::string field(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// Report lines are 75 bytes wide in the one-byte forms; the newline comes on top.
std::string rule(char byte) { return std::string(75, byte) + "\n"; }

// One session of ALPHA: 12 minutes, 600 bytes received, 10 created, 40 sent.
const std::string k_alpha_session =
    "03/01/92  14:00 Session Started\n"
    "14:01 Packet Received from ALPHA : 600\n"
    "14:02 Packet Successfully Created (10 bytes)\n"
    "14:03 Packet Successfully Sent (40 bytes)\n"
    "03/01/92  14:12 Session Complete\n";

// Five minutes and 300 bytes received, with nothing created or sent. It starts the day after the
// session of ALPHA ends, so a run that reads ALPHA first has its logs in order.
const std::string k_beta_session =
    "03/02/92  09:00 Session Started\n"
    "09:01 Packet Received from BETA : 300\n"
    "03/02/92  09:05 Session Complete\n";

// Looks for the name at the start of a line that follows an empty one, padded to the 10 columns of
// the label. The name elsewhere, for instance in the title, does not count.
bool has_node_block(const std::string& out, const std::string& name) {
  return out.find("\n\n" + field(name, 10)) != std::string::npos;
}

// The caller gives the configuration field in its full width of 23 bytes: "NONE" with 19 blanks,
// or a name padded to 13 with 10 blanks. A field of another width would move everything after it
// in the expected line.
std::string title_start(const std::string& config_field) {
  return rule('\xCD') + "Config: " + config_field + "HUB Activity" + std::string(11, ' ') +
         "14:05 on 04/02/92\n";
}

// Expects the name as the report shows it: capitals without the directory, so "beta.cfg" is passed
// as "BETA.CFG".
std::string named_title(const std::string& display) {
  return title_start(field(display, 13) + std::string(10, ' '));
}

TEST(RunTest, WholeOutputOfASimpleRun) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  const Outcome got = run_with(files, {"a.log"});

  // Bytes sent are the 10 created and the 40 sent, so 50, and the total is 600 + 50 = 650. The
  // shares are 600 / 650 = 92.3077% and 50 / 650 = 7.6923%. Each is followed by the blanks that
  // fill 22 columns: "92.3077% " is 9 bytes and takes 13, "7.6923% " is 8 and takes 14.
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
  // This configuration would end a run with status 10. Status 8 and an empty list of opened files
  // show that the default is not even tried when nothing is to be read.
  files.contents["TAVRIN.CFG"] = "dollars=100000\n";
  const Outcome got = run_with(files, {});
  EXPECT_EQ(got.out, k_banner + k_usage + k_bel);
  EXPECT_EQ(got.status, 8);
  EXPECT_TRUE(files.opened.empty());
  EXPECT_EQ(
      got.err,
      "tavrin: no arguments: name the log files to read (and a configuration file with /c)\n");
}

TEST(RunTest, InvalidOptionEndsTheRunBeforeAnyLog) {
  // Given for an option that does not look like a path. A second message, with a hint on how to
  // name the file, is used where the argument could have been meant as a log.
  const std::string plain =
      ": invalid option (the one-letter option is /c, with a configuration file's path right after "
      "the letter; tavrin --help lists the others)\n";
  const std::string hint =
      ": invalid option; to read it as a log, name it after \"--\", as in: tavrin -- ";
  const std::string relative = ", or by a relative path such as ";
  const std::string stdin_hint =
      ": invalid option; for standard input write \"-- -\", as in: tavrin -- -";
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
    // Configuration files are read as the options are gone through, so one that stands before the
    // invalid option is read to its end. One after it is not reached: "/cnosuch.cfg" behind "/zz"
    // does not turn the status into 6.
    std::vector<std::string> finished;  // files read to their end
    std::string err;
  };
  // Each case has one argument that ends the run, named in `shown`, and what follows it must leave
  // no trace. The cases differ mainly in the advice on standard error, which depends on the shape
  // of the argument and on what the fake directory holds under that name.
  const Case cases[] = {
      {{"/x"}, "/x", {}, "tavrin: /x" + plain},
      // A lone '-' was meant as standard input; a lone '/' is no path.
      {{"-"}, "-", {}, "tavrin: -" + stdin_hint + "\n"},
      {{"/"}, "/", {}, "tavrin: /" + plain},
      {{"-x"}, "-x", {}, "tavrin: -x" + plain},
      {{"-xc"}, "-xc", {}, "tavrin: -xc" + plain},
      {{"a.log", "/x"}, "/x", {}, "tavrin: /x" + plain},
      {{"/ca.cfg", "/q", "a.log"}, "/q", {"a.cfg"}, "tavrin: /q" + plain},
      {{"a.log", "-Ca.cfg", "/zz", "/cnosuch.cfg"}, "/zz", {"a.cfg"}, "tavrin: /zz" + plain},
      // An option that names a file was meant as a log.
      // The path from the current directory (here /var/spool) is offered too.
      {{"/var/log/hub.log"},
       "/var/log/hub.log",
       {},
       "tavrin: /var/log/hub.log" + hint + "/var/log/hub.log" + relative + "../log/hub.log\n"},
      {{"//var/spool/hub.log"},
       "//var/spool/hub.log",
       {},
       "tavrin: //var/spool/hub.log" + hint + "//var/spool/hub.log" + relative + "hub.log\n"},
      {{"/var/spool/-x.log"},
       "/var/spool/-x.log",
       {},
       "tavrin: /var/spool/-x.log" + hint + "/var/spool/-x.log" + relative + "./-x.log\n"},
      // A file the system cannot place: no relative path to offer.
      {{"/elsewhere.log"},
       "/elsewhere.log",
       {},
       "tavrin: /elsewhere.log" + hint + "/elsewhere.log\n"},
      {{"-odd.log"},
       "-odd.log",
       {},
       "tavrin: -odd.log" + hint + "-odd.log" + relative + "./-odd.log\n"},
      // What looks like a path gets the hint whether or not it is there: a
      // '/' after the first character, a '.', a file or a directory.
      {{"/srv/"}, "/srv/", {}, "tavrin: /srv/" + hint + "/srv/\n"},
      {{"/var/log/gone.log"},
       "/var/log/gone.log",
       {},
       "tavrin: /var/log/gone.log" + hint + "/var/log/gone.log\n"},
      {{"-gone.log"},
       "-gone.log",
       {},
       "tavrin: -gone.log" + hint + "-gone.log" + relative + "./-gone.log\n"},
      {{"-hub"}, "-hub", {}, "tavrin: -hub" + hint + "-hub" + relative + "./-hub\n"},
      {{"-logs"}, "-logs", {}, "tavrin: -logs" + hint + "-logs" + relative + "./-logs\n"},
      {{"/X"}, "/X", {}, "tavrin: /X" + hint + "/X\n"},
      // Two dashes: the hint only where something of that name is there.
      {{"--odd.log"},
       "--odd.log",
       {},
       "tavrin: --odd.log: unknown option; tavrin --help lists the options; to read it as a log, "
       "name it after \"--\", as in: tavrin -- --odd.log, or by a relative path such as "
       "./--odd.log\n"},
      // Two dashes: a long option that is not known, or with a value it
      // does not take, is invalid where it stands, like any other.
      {{"--x"}, "--x", {}, "tavrin: --x: unknown option; tavrin --help lists the options\n"},
      {{"--c"}, "--c", {}, "tavrin: --c: unknown option; tavrin --help lists the options\n"},
      {{"--cA.CFG", "a.log"},
       "--cA.CFG",
       {},
       "tavrin: --cA.CFG: unknown option; tavrin --help lists the options\n"},
      {{"--Help"},
       "--Help",
       {},
       "tavrin: --Help: unknown option; tavrin --help lists the options\n"},
      {{"--hel"}, "--hel", {}, "tavrin: --hel: unknown option; tavrin --help lists the options\n"},
      {{"---"}, "---", {}, "tavrin: ---: unknown option; tavrin --help lists the options\n"},
      {{"/ca.cfg", "a.log", "--rules=cp850"},
       "--rules=cp850",
       {"a.cfg"},
       "tavrin: --rules=cp850: unknown rules \"cp850\" (auto, cp437, utf-8 or ascii)\n"},
      {{"--rules=", "a.log"},
       "--rules=",
       {},
       "tavrin: --rules=: unknown rules \"\" (auto, cp437, utf-8 or ascii)\n"},
      {{"--rules", "ascii"},
       "--rules",
       {},
       "tavrin: --rules: --rules needs a value, as in --rules=VALUE\n"},
      {{"--help=me"}, "--help=me", {}, "tavrin: --help=me: --help takes no value\n"},
      {{"--progress=yes", "a.log"},
       "--progress=yes",
       {},
       "tavrin: --progress=yes: --progress takes no value\n"},
      // A --help or --version after an invalid option is not acted on.
      {{"/x", "--help"}, "/x", {}, "tavrin: /x" + plain},
      {{"--x", "--version"},
       "--x",
       {},
       "tavrin: --x: unknown option; tavrin --help lists the options\n"},
      // Settings do not stop the option pass; after "--" nothing is one.
      {{"--rules=ascii", "--progress", "/x", "--", "/ca.cfg"}, "/x", {}, "tavrin: /x" + plain},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.cfg"] = "include=ALPHA\n";
    files.contents["a.log"] = k_alpha_session;
    // Stands there to be ignored: were the default configuration read before the option was
    // refused, its name would appear among the finished files.
    files.contents["TAVRIN.CFG"] = "";
    files.contents["/var/log/hub.log"] = k_alpha_session;
    files.contents["//var/spool/hub.log"] = k_alpha_session;
    files.contents["/var/spool/-x.log"] = k_alpha_session;
    // Has no entry in `relative`, unlike the paths under /var, so its hint ends after the "--"
    // form.
    files.contents["/elsewhere.log"] = k_alpha_session;
    files.relative["/var/log/hub.log"] = "../log/hub.log";
    files.relative["//var/spool/hub.log"] = "hub.log";
    // The relative form itself begins with a dash and would be taken for an option again, so the
    // hint is expected to put "./" before it.
    files.relative["/var/spool/-x.log"] = "-x.log";
    files.contents["-odd.log"] = k_alpha_session;
    files.contents["-hub"] = k_alpha_session;
    files.contents["--odd.log"] = k_alpha_session;
    // "/X" is a directory while "/x" is not, so the first gets the hint for paths and the second
    // the plain message: the letters' case counts. "/" is listed as well, yet a lone slash still
    // gets the plain message.
    files.directories = {"-logs", "/X", "/"};
    const Outcome got = run_with(files, c.arguments);
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(got.out, k_banner + "Invalid option: " + c.shown + "\n\n" + k_usage + k_bel);
    EXPECT_EQ(got.status, 9);
    EXPECT_EQ(files.finished, c.finished);
    // The log may not even be opened, which the finished list alone would not show, since a file
    // can be opened and left unread.
    for (const std::string& path : files.opened) EXPECT_NE(path, "a.log");
    // The refused argument must not be tried as a path either, although several of these cases
    // have a file of exactly that name.
    for (const std::string& path : files.opened) EXPECT_NE(path, c.shown);
    EXPECT_EQ(got.err, c.err);
  }
  // After "--" a lone '-' is standard input, so a file of that name is
  // named otherwise.
  FakeFiles dash;
  // With a file called "-" in the directory the advice gets a second half, since "-- -" would read
  // standard input and not that file.
  dash.contents["-"] = k_alpha_session;
  EXPECT_EQ(run_with(dash, {"-"}).err,
            "tavrin: -" + stdin_hint + ", and for the file named - write: tavrin -- ./-\n");
}

TEST(RunTest, FormatOptionChoosesTheReportsForm) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  // The 12 minutes are given as 720 seconds, and the shares come with the digits of a double
  // instead of four decimals. Dollars and cents are empty because no configuration sets an amount,
  // and the node's row leaves the count of nodes empty. Lines end in CR LF.
  const std::string csv =
      "record,node,times_on,nodes,connect_seconds,dollars,bytes_received,bytes_sent,"
      "bytes_created,bytes_sent_total,bytes_total,percent_received,percent_sent,percent_total,"
      "cents\r\n"
      "hub,,1,1,720,,600,40,10,50,650,92.3076923076923,7.6923076923076925,100,\r\n"
      "node,ALPHA,1,,720,,600,40,10,50,650,92.3076923076923,7.6923076923076925,100,\r\n";
  struct Case {
    std::vector<std::string> arguments;
    // Only this much of the output is compared. The full CSV and the full text report are compared
    // after the loop.
    std::string starts;  // the document's first bytes; the banner for text
  };
  const Case cases[] = {
      {{"--format=csv", "a.log"}, csv},
      {{"a.log", "--format=csv"}, csv},
      {{"--format=json", "a.log", "--format=csv"}, csv},  // the last one wins
      {{"--format=json", "a.log"}, "{\n  \"format\": 1,\n  \"config\": null,\n"},
      {{"--format=html", "a.log"}, "<!DOCTYPE html>\n"},
      {{"--format=text", "a.log"}, k_banner + title_start("NONE" + std::string(19, ' '))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const Outcome got = run_with(files, c.arguments);
    EXPECT_EQ(got.out.substr(0, c.starts.size()), c.starts);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
  }
  EXPECT_EQ(run_with(files, {"--format=csv", "a.log"}).out, csv);
  // Asking for text must give the same bytes as asking for nothing.
  EXPECT_EQ(run_with(files, {"--format=text", "a.log"}).out, run_with(files, {"a.log"}).out);
}

// A document, or nothing: a run that fails in another form prints nothing
// on standard output, and ends with the status and the line on standard
// error of the text form, which prints the messages.
TEST(RunTest, OtherFormsFailWithNothingOnStandardOutput) {
  // The names run from N1000 to N1200, which is 201 nodes and one more than a run can hold.
  std::string many_nodes = "03/01/92  14:00 Session Started\n";
  for (int i = 0; i < 201; ++i) {
    many_nodes += "14:01 Packet Received from N" + std::to_string(1000 + i) + " : 1\n";
  }
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // One way to reach each of the failing statuses that come from arguments, configurations and
  // logs. Status 5 needs a sink that fails and is tested after the loop.
  const Case cases[] = {
      {{"a.log", "two-starts.log"}, 1},
      {{"nodes.log"}, 2},
      {{"end-first.log"}, 3},
      {{"bad-date.log"}, 4},
      {{"/cdates.cfg", "a.log"}, 9},
      {{"a.log", "/cnosuch.cfg"}, 6},
      {{"--config=nosuch.cfg", "a.log"}, 6},
      {{"a.log", "nosuch.log"}, 7},
      {{}, 8},
      {{"a.log", "/x"}, 9},
      {{"a.log", "--x"}, 9},
      {{"/var/log/hub.log"}, 9},
      {{"/cbig.cfg", "a.log"}, 10},
  };
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  files.contents["two-starts.log"] =
      "03/02/92  09:00 Session Started\n03/02/92  10:00 Session Started\n";
  files.contents["nodes.log"] = many_nodes;
  files.contents["end-first.log"] = "03/01/92  14:12 Session Complete\n";
  files.contents["bad-date.log"] = "13/45/92  14:00 Session Started\n";
  files.contents["dates.cfg"] = "begindate=03/05/92\nenddate=03/01/92\n";
  files.contents["big.cfg"] = "dollars=100000\n";
  for (const Case& c : cases) {
    // The text form supplies the expected status and error line, so a change to a message need not
    // be repeated here.
    const Outcome text = run_with(files, c.arguments);
    ASSERT_EQ(text.status, c.status) << text.err;
    // Makes sure that the text form did print a message after its banner; without one, the empty
    // output expected of the other forms would show little.
    ASSERT_NE(text.out, k_banner);
    for (const char* form : {"--format=csv", "--format=json", "--format=html"}) {
      std::vector<std::string> arguments = c.arguments;
      // The form goes in front because the option pass stops at an invalid option and would not
      // get to a form named behind it. For the case without arguments this leaves the form alone
      // on the command line, which must still end with status 8.
      arguments.insert(arguments.begin(), form);
      SCOPED_TRACE(std::string(form) + " " + text.err);
      const Outcome got = run_with(files, arguments);
      EXPECT_EQ(got.out, "");
      EXPECT_EQ(got.status, c.status);
      EXPECT_EQ(got.err, text.err);
    }
  }
  // The report that could not be written: status 5 in every form.
  for (const char* form : {"--format=text", "--format=csv", "--format=json", "--format=html"}) {
    // A fresh pair of sinks for each form, so the error text compared below is that of one run.
    FailingSink out("No space left on device");
    StringSink err;
    Platform platform{out, err, files, fixed_time};
    const std::vector<std::string> arguments = {"TAVRIN", form, "a.log"};
    EXPECT_EQ(run(arguments, platform), 5) << form;
    EXPECT_EQ(err.text(),
              "tavrin: standard output: cannot write the report: No space left on device\n");
  }
}

TEST(RunTest, UnknownFormatIsAnInvalidOption) {
  const std::string forms = " (text, csv, json or html)\n";
  const std::string unknown = ": unknown option; tavrin --help lists the options\n";
  const std::string plain =
      ": invalid option (the one-letter option is /c, with a configuration file's path right after "
      "the letter; tavrin --help lists the others)\n";
  struct Case {
    std::string argument;
    std::string err;
  };
  // The form's name has to match exactly: "csvx" and "csv" with a blank after it are both refused.
  // The word with a single dash is not a long option and gets the message for one-letter options.
  const Case cases[] = {
      {"--format=xml", ": unknown report form \"xml\"" + forms},
      {"--format=", ": unknown report form \"\"" + forms},
      {"--format", ": --format needs a value, as in --format=VALUE\n"},
      {"--format=csvx", ": unknown report form \"csvx\"" + forms},
      {"--format=csv ", ": unknown report form \"csv \"" + forms},
      {"--formats=csv", unknown},
      {"--x", unknown},
      {"-format=csv", plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session;
    // The log follows the option, so the case of a bare "--format" also shows that the next
    // argument is not taken as its value. In this it differs from --config.
    const Outcome got = run_with(files, {c.argument, "a.log"});
    EXPECT_EQ(got.out, k_banner + "Invalid option: " + c.argument + "\n\n" + k_usage + k_bel);
    EXPECT_EQ(got.status, 9);
    EXPECT_TRUE(files.finished.empty());
    EXPECT_EQ(got.err, "tavrin: " + c.argument + c.err);
  }
}

TEST(RunTest, FilesThatCannotBeOpenedOrRead) {
  struct Case {
    std::vector<std::string> arguments;
    // The words after the usage text, the same for a file that cannot be opened and one that fails
    // while it is read. Only the line on standard error tells the two apart.
    std::string text;
    int status;
    std::string err;
  };
  const std::string config_error = "Error opening config file!\n\n";
  const std::string log_error = "Error opening log file!\n\n";
  const std::string no_config =
      ": no configuration file named: write its path right after the letter, as in /chub.cfg\n";
  // Configurations come before logs: with "a.log" first and a missing configuration after it, the
  // status is 6, for the configuration. The last case names no log at all, and still the
  // unreadable configuration decides the status, not the lack of logs.
  const Case cases[] = {
      {{"nosuch.log"},
       log_error,
       7,
       "tavrin: nosuch.log: cannot open log file: No such file or directory\n"},
      {{"a.log", "nosuch.log"},
       log_error,
       7,
       "tavrin: nosuch.log: cannot open log file: No such file or directory\n"},
      {{"bad.log"}, log_error, 7, "tavrin: bad.log: cannot read log file: device error\n"},
      {{"a.log", ""}, log_error, 7, "tavrin: an empty argument names no log file\n"},
      {{"a.log", "/cnosuch.cfg"},
       config_error,
       6,
       "tavrin: nosuch.cfg: cannot open configuration file: No such file or directory\n"},
      {{"/c"}, config_error, 6, "tavrin: /c" + no_config},
      {{"-C", "a.log"}, config_error, 6, "tavrin: -C" + no_config},
      {{"/cbad.cfg", "a.log"},
       config_error,
       6,
       "tavrin: bad.cfg: cannot read configuration file: device error\n"},
      {{"/ca.cfg", "/cbad.cfg"},
       config_error,
       6,
       "tavrin: bad.cfg: cannot read configuration file: device error\n"},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session;
    files.contents["a.cfg"] = "dollars=10\n";
    // Two complete sessions, delivered in full before the failure. The expected output holds no
    // report, so what was already counted must be dropped.
    files.contents["bad.log"] = k_alpha_session + k_beta_session;
    files.contents["bad.cfg"] = "include=ALPHA\n";
    files.failing = {"bad.log", "bad.cfg"};
    const Outcome got = run_with(files, c.arguments);
    SCOPED_TRACE(c.arguments.back());
    // Failures to open or read print the usage text between banner and message; errors in the
    // contents of a file, tested in ErrorTextsWhileReading, do not.
    EXPECT_EQ(got.out, k_banner + k_usage + c.text + k_bel);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
  }
}

// The system's files, where a file is cut by its last byte on disk right
// after it is opened: the size it had when opened is one byte more than it
// holds, as for a log truncated while it is read.
class CutAfterOpening : public FileOpener {
 public:
  std::error_code failure;  // why a file could not be cut, where one could not

  std::unique_ptr<ByteSource> open(const std::string& path, std::string& reason) override {
    // The file has to be opened before it is cut, so that the source is made while the old size
    // still holds. Cut earlier, it would simply be a shorter file and read without complaint.
    std::unique_ptr<ByteSource> source = files_.open(path, reason);
    if (source != nullptr) {
      // Both calls take an error code, so a system that refuses to cut an open file leaves its
      // reason in `failure` instead of throwing through run(). The file must not be empty, since
      // the new size is the old one less 1.
      const std::uintmax_t size = std::filesystem::file_size(path, failure);
      if (!failure) std::filesystem::resize_file(path, size - 1, failure);
    }
    return source;
  }

 private:
  DiskFiles files_;
};

// Whether one thread reads the log in one pass or two read it in segments,
// its end a byte before the size it had when opened fails the run.
TEST(RunTest, ALogAByteShortOfItsSizeWhenOpenedCannotBeRead) {
  // One thread and two take different ways through the log, and both must give the same status and
  // the same message.
  for (const std::size_t threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    // Ends in a newline, so the byte that is cut off belongs to no word of the log and the last
    // line is still complete. Only the size can betray the loss: the text is 191 bytes long, so
    // the message for one thread says that it held 191 and ended after 190. For two threads the
    // text is doubled, which keeps whole sessions.
    std::string text = k_alpha_session;
    // Two threads read a log from this size on.
    if (threads > 1)
      while (text.size() < k_default_threads_from) text += text;
    const ScratchPath file(u8"run-test-cut.log");
    file.write(text);
    CutAfterOpening files;
    const Outcome got = run_with(files, {file.name()}, Surroundings{.threads = threads});
    // Looked at before the expectations: where the file could not be cut, the run had a whole log
    // to read and its outcome says nothing about this test.
    if (files.failure) {
      GTEST_SKIP() << "a file that is open cannot be cut here: " << files.failure.message();
    }
    EXPECT_EQ(got.out, k_banner + k_usage + "Error opening log file!\n\n" + k_bel);
    EXPECT_EQ(got.status, 7);
    EXPECT_EQ(got.err,
              "tavrin: run-test-cut.log: cannot read log file: the file shrank while it "
              "was read: it held " +
                  std::to_string(text.size()) + " bytes when opened and ended after " +
                  std::to_string(text.size() - 1) + "\n");
  }
}

TEST(RunTest, EmptyPathAfterTheLetterIsTriedAsIs) {
  FakeFiles files;
  // There to show that "/c" without a path does not fall back to the default: the one path tried
  // is the empty string, and the run fails with status 6.
  files.contents["TAVRIN.CFG"] = "";
  const Outcome got = run_with(files, {"/c"});
  EXPECT_EQ(got.status, 6);
  EXPECT_EQ(files.opened, std::vector<std::string>{""});
}

TEST(RunTest, ErrorTextsWhileReading) {
  // One start line and 70,000 fillers make 70,001 lines, so the next line is number 70002. That
  // lies beyond 65,535, where a count kept in 16 bits would have started again.
  std::string long_log = "03/01/92  14:00 Session Started\n";
  for (int i = 0; i < 70000; ++i) long_log += "filler line\n";
  // No session is open around these lines: packet lines count their nodes even outside a session.
  // The 201st line names N1200, the node that is one too many.
  std::string many_nodes;
  for (int i = 0; i < 201; ++i) {
    many_nodes += "14:01 Packet Received from N" + std::to_string(1000 + i) + " : 1\n";
  }
  struct Case {
    std::string file;  // a log, or a configuration when it ends in .cfg
    std::string contents;
    std::string text;
    int status;
    std::string err;
  };
  const std::string missing_end =
      ": Session Started while a session is open (missing Session End line): the open session "
      "started at line ";
  const std::string end_first =
      ": Session Complete while no session is open (Session End before a Session Start)\n";
  const Case cases[] = {
      {"a.log",
       k_alpha_session + "03/02/92  09:00 Session Started\n" + "03/02/92  10:00 Session Started\n",
       "Error in log file at line number 7.\nMissing Session End line.", 1,
       "tavrin: a.log:7" + missing_end +
           "6, no packet received in it yet, and has no Session "
           "Complete line\n"},
      {"a.log", long_log + "03/02/92  09:00 Session Started\n",
       "Error in log file at line number 70002.\nMissing Session End line.", 1,
       "tavrin: a.log:70002" + missing_end +
           "1, no packet received in it yet, and has no "
           "Session Complete line\n"},
      {"a.log", many_nodes,
       "More nodes listed in logfile than program can handle! \n"
       "Contact author for updated version.",
       2,
       "tavrin: a.log:201: more than 200 nodes: N1200 is the 201st; include= or exclude= lines "
       "in a configuration file (/c), or a begindate= and enddate= range, keep nodes out of "
       "the count\n"},
      {"a.log", "03/01/92  14:12 Session Complete\n",
       "Error in log file at line number 1. \nSession End before a Session Start.", 3,
       "tavrin: a.log:1" + end_first},
      {"a.log", k_alpha_session + long_log.substr(32) + "03/01/92  14:12 Session Complete\n",
       "Error in log file at line number 70006. \nSession End before a Session Start.", 3,
       "tavrin: a.log:70006" + end_first},
      {"a.log", "03/01/92  1x:00 Session Started\n", "An invalid date was found.\n", 4,
       "tavrin: a.log:1: invalid date or time in \"03/01/92  1x:00\" (MM/DD/YY at columns 0 to 7, "
       "HH:MM at columns 10 to 14)\n"},
      {"a.cfg", "; dates\nbegindate=03/1/92\n", "An invalid date was found.\n", 4,
       "tavrin: a.cfg:2: invalid date in \"begindate=03/1/92\" (MM/DD/YY right after the '=')\n"},
      {"a.cfg", "enddate=03/01/92\nbegindate=03/02/92\n",
       "The end date is after the start date.\n\n", 9,
       "tavrin: a.cfg: the end date 03/01/92 is before the begin date 03/02/92\n"},
      {"a.cfg", "dollars=100000\n", "The dollar value exceeds program limits.\n\n", 10,
       "tavrin: a.cfg:1: dollars value \"100000\" is 100000 or more; the amount must stay below "
       "100000\n"},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents[c.file] = c.contents;
    files.contents["b.log"] = k_beta_session;
    const bool is_config = c.file.ends_with(".cfg");
    // The log stands before the configuration on the command line, so the check of opened files
    // below shows that a bad configuration ends the run before any log is opened.
    const Outcome got =
        is_config ? run_with(files, {"b.log", "/c" + c.file}) : run_with(files, {c.file});
    SCOPED_TRACE(c.text);
    EXPECT_EQ(got.out, k_banner + c.text + k_bel);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
    if (is_config) {
      // A configuration given with /c also keeps TAVRIN.CFG from being tried, so its own path is
      // the only one in the list.
      EXPECT_EQ(files.opened, std::vector<std::string>{c.file});
    }
  }
}

// Warnings come before the line of the error that ends the run, and change
// neither the output nor the status of a run that ends well.
TEST(RunTest, WarningsAtTheEndOfTheRun) {
  const std::string warning =
      "tavrin: a.cfg:1: warning: \"  dollars=\" is not the key \"dollars=\", so the line is read "
      "as a comment\n";
  FakeFiles files;
  files.contents["a.cfg"] = "  dollars=100\n";
  files.contents["a.log"] = k_alpha_session;
  files.contents["bad.log"] = "03/01/92  14:12 Session Complete\n";

  const Outcome warned = run_with(files, {"/ca.cfg", "a.log"});
  FakeFiles plain_files = files;
  // The file must still exist for the comparison: the title names the configuration, so leaving it
  // out would change the report itself and not just the warning.
  plain_files.contents["a.cfg"] = "\n";
  const Outcome plain = run_with(plain_files, {"/ca.cfg", "a.log"});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out, plain.out);
  EXPECT_EQ(warned.err, warning);
  EXPECT_EQ(plain.err, "");

  const Outcome failed = run_with(files, {"/ca.cfg", "a.log", "bad.log"});
  EXPECT_EQ(failed.status, 3);
  // The warning belongs to the configuration, which is read first, and is still printed although
  // the run then fails in the second log.
  EXPECT_EQ(failed.err, warning +
                            "tavrin: bad.log:1: Session Complete while no session is open "
                            "(Session End before a Session Start)\n");
}

// Under --strict a run with warnings prints nothing on standard output and
// ends with status 11 after them and a line of its own, in every form,
// whether the warnings came while a file was read or after the last log; a
// run without warnings prints what it would without --strict.
TEST(RunTest, StrictStopsTheReportOfARunThatWarns) {
  FakeFiles files;
  files.contents["almost.cfg"] = "  dollars=100\n";
  // Two names match no node, but the case expects one warning, so the names that match nothing are
  // gathered into a single message.
  files.contents["nobody.cfg"] = "include=ALPHA\ninclude=NOBODY\ninclude=NOONE\n";
  files.contents["a.cfg"] = "dollars=100\n";
  files.contents["a.log"] = k_alpha_session;
  files.contents["b.log"] = k_beta_session;
  files.contents["open.log"] = "03/03/92  10:00 Session Started\n";
  files.contents["empty.log"] = "";
  files.contents["end-first.log"] = "03/01/92  14:12 Session Complete\n";
  struct Case {
    std::vector<std::string> arguments;
    const char* rules;  // TAVRIN_RULES
    // Compared with the number in the closing line of the strict run. That number counts messages:
    // an unknown value in TAVRIN_RULES is one, although its text does not hold the word "warning".
    std::uint64_t warnings;  // 0: none
  };
  const Case cases[] = {
      {{"/calmost.cfg", "a.log"}, nullptr, 1},
      {{"/cnobody.cfg", "a.log", "b.log"}, nullptr, 1},  // known after the last log
      {{"a.log", "open.log"}, nullptr, 1},  // known after the last log
      {{"a.log", "a.log", "empty.log"}, nullptr, 2},
      {{"a.log"}, "box", 1},
      {{"/ca.cfg", "a.log", "b.log"}, nullptr, 0},
      {{"/ca.cfg", "a.log", "--", "-"}, nullptr, 0},
  };
  for (const char* form : {"--format=text", "--format=csv", "--format=json", "--format=html"}) {
    for (const Case& c : cases) {
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.begin(), form);
      files.standard_input = k_beta_session;
      const Outcome plain = run_with(files, arguments, Surroundings{c.rules});
      // Goes in right behind the form, so both are settled before the arguments of the case are
      // reached.
      arguments.insert(arguments.begin() + 1, "--strict");
      files.standard_input = k_beta_session;
      const Outcome got = run_with(files, arguments, Surroundings{c.rules});
      SCOPED_TRACE(std::string(form) + " " + c.arguments.front() + " " + plain.err);
      // Checks the case itself first: without --strict the run must succeed, and it must warn
      // exactly when the table says so. Otherwise the comparison below would prove nothing.
      ASSERT_EQ(plain.status, 0);
      ASSERT_EQ(plain.err.empty(), c.warnings == 0);
      if (c.warnings == 0) {
        EXPECT_EQ(got.out, plain.out);
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.err, "");
      } else {
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.status, 11);
        // The strict run repeats the warnings unchanged and adds its own line at the end, with
        // "warning" for one and "warnings" for more.
        EXPECT_EQ(got.err,
                  plain.err + "tavrin: --strict stopped the report: " + std::to_string(c.warnings) +
                      (c.warnings == 1 ? " warning\n" : " warnings\n"));
      }
    }
  }

  // A run that ends in an error keeps its status and its messages.
  const Outcome failed = run_with(files, {"/calmost.cfg", "a.log", "end-first.log"});
  const Outcome strict = run_with(files, {"--strict", "/calmost.cfg", "a.log", "end-first.log"});
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(strict.status, 3);
  EXPECT_EQ(strict.out, failed.out);
  EXPECT_EQ(strict.err, failed.err);

  // The report kept back keeps its rules for the sink to draw, and a report
  // that cannot be written is still status 5.
  RuleMarkingSink marked;
  StringSink err;
  Platform platform{marked, err, files, fixed_time};
  EXPECT_EQ(run(std::vector<std::string>{"TAVRIN", "--strict", "a.log"}, platform), 0);
  EXPECT_NE(marked.text().find("[rule 75]"), std::string::npos);
  EXPECT_EQ(marked.text().find('\xCD'), std::string::npos);
  FailingSink full("No space left on device");
  // Shares the error sink with the run before it, so only the status is compared.
  Platform lost{full, err, files, fixed_time};
  EXPECT_EQ(run(std::vector<std::string>{"TAVRIN", "--strict", "a.log"}, lost), 5);
}

// What the order of the logs and the settings did to the run, on standard
// error alone: the report and the status are those of the run without.
TEST(RunTest, WarningsOfTheLogsOrderAndOfSettingsThatEmptyTheBill) {
  const std::string old_log = k_alpha_session;  // 03/01/92 14:00 to 14:12
  const std::string new_log =
      "03/02/92  09:00 Session Started\n"
      "09:01 Packet Received from BETA : 50\n"
      "03/02/92  09:05 Session Complete\n";
  // Its second session starts at 23:50 and has no end in this log. The end stands at the top of
  // the other log, so the two make whole sessions only in this order.
  const std::string open_at_end =
      old_log + "03/01/92  23:50 Session Started\n23:51 Packet Received from ALPHA : 5\n";
  const std::string ends_it = "03/02/92  00:10 Session Complete\n" + new_log;
  // This advice closes every message about the order, whether that is a warning of its own or an
  // addition to the line of an error.
  const std::string oldest_first =
      "give the oldest log first (a glob such as hub.log* puts the live log before the rotated "
      "ones)";
  struct Case {
    const char* what;
    std::map<std::string, std::string> contents;
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  // The order is judged by comparing the start of a log with the end of the one before it. In the
  // second case old.log starts at 03/01/92 14:00, before new.log ends at 03/02/92 09:05, so a
  // warning follows. Where the wrong order also breaks a session, the advice is added to the error
  // line instead. With a single log nothing is said of the order, as there is nothing to compare.
  const Case cases[] = {
      {"in order", {{"old.log", old_log}, {"new.log", new_log}}, {"old.log", "new.log"}, 0, ""},
      {"newest first",
       {{"old.log", old_log}, {"new.log", new_log}},
       {"new.log", "old.log"},
       0,
       "tavrin: old.log:1: warning: the logs look out of order: this log starts at 03/01/92 14:00, "
       "before the end of the log given before it, new.log (03/02/92 09:05); " +
           oldest_first + "\n"},
      {"a session across the logs, in order",
       {{"old.log", open_at_end}, {"new.log", ends_it}},
       {"old.log", "new.log"},
       0,
       ""},
      {"a session across the logs, the newest first: the end comes first",
       {{"old.log", open_at_end}, {"new.log", ends_it}},
       {"new.log", "old.log"},
       3,
       "tavrin: new.log:1: Session Complete while no session is open (Session End before a "
       "Session Start); this is the first session line of the run's first log: if the logs are "
       "given newest first, " +
           oldest_first + "\n"},
      {"the end alone, in one log: no word of the order",
       {{"new.log", ends_it}},
       {"new.log"},
       3,
       "tavrin: new.log:1: Session Complete while no session is open (Session End before a "
       "Session Start)\n"},
      {"the end after a log that ends later",
       {{"new.log", new_log}, {"end.log", "03/01/92  23:55 Session Complete\n"}},
       {"new.log", "end.log"},
       3,
       "tavrin: end.log:1: Session Complete while no session is open (Session End before a "
       "Session Start); the logs look out of order: the log given before this one, new.log, "
       "ends at 03/02/92 09:05, later than this line: " +
           oldest_first + "\n"},
      {"a start while the newer log's session is open",
       {{"live.log", new_log + "03/02/92  23:00 Session Started\n"}, {"old.log", old_log}},
       {"live.log", "old.log"},
       1,
       "tavrin: old.log:1: Session Started while a session is open (missing Session End line): "
       "the open session started at line 4 of live.log, no packet received in it yet, and has "
       "no Session Complete line; the logs look out of order: the log given before this one, "
       "live.log, ends at 03/02/92 23:00, later than this line: " +
           oldest_first + "\n"},
      {"dollars over logs of no bytes",
       {{"a.cfg", "dollars=100\n"},
        {"z.log",
         "03/01/92  14:00 Session Started\n"
         "14:01 Packet Received from ALPHA : 0\n"
         "03/01/92  14:12 Session Complete\n"}},
       {"/ca.cfg", "z.log"},
       0,
       "tavrin: a.cfg:1: warning: the dollars value 100.00 is shared by the nodes' bytes, and the "
       "logs counted no bytes: no node is charged any of it\n"},
      {"dollars of 0 over no bytes: nothing is lost",
       {{"a.cfg", "dollars=0\n"}, {"z.log", "14:01 Packet Received from ALPHA : 0\n"}},
       {"/ca.cfg", "z.log"},
       0,
       ""},
      {"a date range that holds no session",
       {{"a.cfg", "; March only\nbegindate=03/02/92\nenddate=03/31/92\ndollars=100\n"},
        {"old.log", old_log}},
       {"/ca.cfg", "old.log"},
       0,
       "tavrin: a.cfg:3: warning: no session of the logs is counted: the date range (from "
       "03/02/92 to 03/31/92) leaves out every session they hold\n"},
      {"an include list that selects no node of a session",
       {{"a.cfg", "include=BETA\n"}, {"old.log", old_log}},
       {"/ca.cfg", "old.log"},
       0,
       "tavrin: a.cfg:1: warning: no log of the run names include=BETA in a packet line, so it "
       "matches no node (names are compared letter for letter, upper case)\n"
       "tavrin: a.cfg:1: warning: no session of the logs is counted: the include= lines leave "
       "out every session they hold\n"},
      {"an include list over logs without sessions: none to leave out",
       {{"a.cfg", "include=BETA\n"}, {"p.log", "14:01 Packet Received from ALPHA : 5\n"}},
       {"/ca.cfg", "p.log"},
       0,
       "tavrin: a.cfg:1: warning: no log of the run names include=BETA in a packet line, so it "
       "matches no node (names are compared letter for letter, upper case)\n"},
      {"an include list that keeps a session",
       {{"a.cfg", "include=BETA\n"}, {"old.log", old_log}, {"new.log", new_log}},
       {"/ca.cfg", "old.log", "new.log"},
       0,
       ""},
      {"a default configuration in small letters",
       {{"tavrin.cfg", "dollars=100\n"}, {"old.log", old_log}},
       {"old.log"},
       0,
       "tavrin: tavrin.cfg: warning: not read: the default configuration file is TAVRIN.CFG, in "
       "these letters; name this one with /ctavrin.cfg, or rename it TAVRIN.CFG\n"},
      {"the default configuration in capitals",
       {{"TAVRIN.CFG", "dollars=100\n"}, {"tavrin.cfg", ""}, {"old.log", old_log}},
       {"old.log"},
       0,
       ""},
      {"a configuration named with /c: no default is looked for",
       {{"tavrin.cfg", "dollars=100\n"}, {"old.log", old_log}},
       {"/ctavrin.cfg", "old.log"},
       0,
       ""},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    // Replaces the whole map, so TAVRIN.CFG exists only in the case that lists it. The cases on
    // small letters depend on this.
    files.contents = c.contents;
    const Outcome outcome = run_with(files, c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.err, c.err) << c.what;
    // An error ends the run before the report, so its title can be expected only with status 0.
    if (c.status == 0) {
      // The report is the one a run without the warning prints.
      EXPECT_NE(outcome.out.find("HUB Activity"), std::string::npos) << c.what;
    }
  }
}

TEST(RunTest, ConfigAfterALogFileIsReadFirst) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session + k_beta_session;
  // The name is in small letters while the log has BETA: the entry must still select the node.
  files.contents["beta.cfg"] = "include=beta\n";
  const Outcome got = run_with(files, {"a.log", "/cbeta.cfg"});
  EXPECT_EQ(got.status, 0);
  // Configurations decide what is counted, so they must be complete before the first log line is
  // read, wherever they stand among the arguments. TAVRIN.CFG is not in the list because a
  // configuration was named.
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
  // Would leave ALPHA out of the report if it were read. It must not be, since configurations are
  // named on the command line.
  files.contents["TAVRIN.CFG"] = "include=NOBODY\n";
  const Outcome got = run_with(files, {"-cfirst.cfg", "a.log", "/Csecond.cfg"});
  EXPECT_EQ(got.status, 0);
  // Configurations keep their order among themselves, and both spellings of the option, "-c" and
  // "/C", are accepted. The settings add up from file to file while the title shows just the last
  // name.
  EXPECT_EQ(files.opened, (std::vector<std::string>{"first.cfg", "second.cfg", "a.log"}));
  EXPECT_TRUE(got.out.starts_with(k_banner + named_title("SECOND.CFG"))) << got.out;
  // The dollars of the first file are still on after the second.
  EXPECT_NE(got.out.find("\nDollars   Bytes Received"), std::string::npos);
  // ALPHA is the only node, so nobody shares the 250 dollars with it. The amount is padded to the
  // 10 columns in front of the byte counts.
  EXPECT_NE(got.out.find("\n$250.00   600"), std::string::npos);
}

TEST(RunTest, DefaultConfigIsTriedOnlyWithoutAConfigOption) {
  {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session + k_beta_session;
    const Outcome got = run_with(files, {"a.log"});
    EXPECT_EQ(got.status, 0);
    // The default is tried first and its absence is no error: the report follows and the title
    // says NONE.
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
    // A default that exists but cannot be read is an error like that of a named file, with status
    // 6. Only a missing one is passed over.
    files.failing = {"TAVRIN.CFG"};
    const Outcome got = run_with(files, {"a.log"});
    EXPECT_EQ(got.out, k_banner + k_usage + "Error opening config file!\n\n" + k_bel);
    EXPECT_EQ(got.status, 6);
    EXPECT_EQ(got.err, "tavrin: TAVRIN.CFG: cannot read configuration file: device error\n");
  }
}

// --config=FILE and --config FILE are /cFILE: the same files read in the
// same order, the same report, the same errors.
TEST(RunTest, ConfigLongOptionIsTheCOption) {
  struct Case {
    std::vector<std::string> arguments;
    // The run that has to match in output, status, error text and files opened, so the table needs
    // no expected texts.
    std::vector<std::string> same_as;  // with /c
  };
  const Case cases[] = {
      {{"--config=a.cfg", "a.log"}, {"/ca.cfg", "a.log"}},
      {{"--config", "a.cfg", "a.log"}, {"/ca.cfg", "a.log"}},
      {{"a.log", "--config=a.cfg", "/cb.cfg"}, {"a.log", "/ca.cfg", "/cb.cfg"}},
      {{"/cb.cfg", "--config", "a.cfg", "b.log"}, {"/cb.cfg", "/ca.cfg", "b.log"}},
      {{"--config=a.cfg"}, {"/ca.cfg"}},
      // The next argument is the path whatever it holds.
      {{"--config", "-x.cfg", "a.log"}, {"/c-x.cfg", "a.log"}},
      {{"--config=nosuch.cfg", "a.log"}, {"/cnosuch.cfg", "a.log"}},
      {{"--config=big.cfg", "a.log"}, {"/cbig.cfg", "a.log"}},
      {{"--config=a.cfg", "/x", "a.log"}, {"/ca.cfg", "/x", "a.log"}},
      {{"--config=a.cfg", "--", "--config=b.log"}, {"/ca.cfg", "--", "--config=b.log"}},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.cfg"] = "include=ALPHA\ndollars=10\n";
    files.contents["b.cfg"] = "; nothing\n";
    files.contents["-x.cfg"] = "dollars=20\n";
    files.contents["big.cfg"] = "dollars=100000\n";
    // Would remove ALPHA from the report, so reading the default in spite of --config would show
    // in the output as well as in the opened files.
    files.contents["TAVRIN.CFG"] = "exclude=ALPHA\n";
    files.contents["a.log"] = k_alpha_session + k_beta_session;
    files.contents["b.log"] = k_beta_session;
    files.contents["--config=b.log"] = k_alpha_session;
    // Copied before either run, so both lists of opened files start empty and can be compared.
    FakeFiles same = files;
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const Outcome got = run_with(files, c.arguments);
    const Outcome expected = run_with(same, c.same_as);
    EXPECT_EQ(got.out, expected.out);
    EXPECT_EQ(got.status, expected.status);
    EXPECT_EQ(got.err, expected.err);
    EXPECT_EQ(files.opened, same.opened);
  }

  // Where --config differs: it names no path, or is written otherwise.
  const std::string config_error = k_usage + "Error opening config file!\n\n" + k_bel;
  struct Failure {
    std::vector<std::string> arguments;
    std::string out;  // after the banner
    int status;
    std::string err;
  };
  // An empty value after the equals sign counts as a configuration that cannot be opened, status
  // 6, like a bare "/c" but with advice of its own. A "--config" at the end of the line has no
  // next argument to take and is an invalid option, status 9. The name is matched in full and in
  // small letters.
  const Failure failures[] = {
      {{"--config=", "a.log"},
       config_error,
       6,
       "tavrin: --config=: no configuration file named: write its path after --config=, as in "
       "--config=hub.cfg\n"},
      {{"a.log", "--config"},
       "Invalid option: --config\n\n" + k_usage + k_bel,
       9,
       "tavrin: --config: --config needs a value, as in --config=FILE\n"},
      {{"--Config=a.cfg", "a.log"},
       "Invalid option: --Config=a.cfg\n\n" + k_usage + k_bel,
       9,
       "tavrin: --Config=a.cfg: unknown option; tavrin --help lists the options\n"},
      {{"--configs=a.cfg", "a.log"},
       "Invalid option: --configs=a.cfg\n\n" + k_usage + k_bel,
       9,
       "tavrin: --configs=a.cfg: unknown option; tavrin --help lists the options\n"},
  };
  for (const Failure& c : failures) {
    FakeFiles files;
    files.contents["a.cfg"] = "dollars=10\n";
    files.contents["a.log"] = k_alpha_session;
    SCOPED_TRACE(c.err);
    const Outcome got = run_with(files, c.arguments);
    EXPECT_EQ(got.out, k_banner + c.out);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
  }
}

TEST(RunTest, LongConfigPathIsUsedWhole) {
  // The path is 90 + 8 = 98 bytes long. A file also exists under its first 80 bytes, with an
  // amount that ends the run in status 10, so a path cut to that length would be noticed.
  const std::string path = std::string(90, 'd') + "/hub.cfg";
  FakeFiles files;
  files.contents[path] = "dollars=5\n";
  files.contents[path.substr(0, 80)] = "dollars=100000\n";
  files.contents["a.log"] = k_alpha_session;
  const Outcome got = run_with(files, {"/c" + path, "a.log"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(files.opened, (std::vector<std::string>{path, "a.log"}));
  EXPECT_TRUE(got.out.starts_with(k_banner + named_title("HUB.CFG")));

  // The other way round: only the shortened name exists, and the run must fail to open its
  // configuration instead of finding that one.
  FakeFiles cut;
  cut.contents[path.substr(0, 80)] = "";
  EXPECT_EQ(run_with(cut, {"/c" + path}).status, 6);
}

TEST(RunTest, SameLogTwiceCountsTwice) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  const Outcome got = run_with(files, {"a.log", "a.log"});
  EXPECT_EQ(got.status, 0);
  // Twice 600, 50 and 650. The sums also pass 1,000 here, so the commas in the numbers are
  // covered.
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
  // The received count is 2^53, from where a double can no longer hold every whole number. Adding
  // 1 to it gives 2^53 again, so the single bytes created and sent disappear from the total,
  // although their own column still shows 2.
  files.contents["a.log"] =
      "03/01/92  14:00 Session Started\n"
      "14:01 Packet Received from ALPHA : 9007199254740992\n"
      "14:02 Packet Successfully Created (1 bytes)\n"
      "14:03 Packet Successfully Sent (1 bytes)\n"
      "03/01/92  14:12 Session Complete\n";
  const Outcome got = run_with(files, {"a.log"});
  EXPECT_EQ(got.status, 0);
  // These are 21 bytes, so the single blank written after it completes the 22 columns.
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
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;  // the sink's words for the failure
    int status;
    std::string err;
  };
  // The sink fails in every case, but status 5 replaces success alone. A run that already failed
  // keeps its status and adds no line about the output.
  const Case cases[] = {
      {{"a.log"},
       "No space left on device",
       5,
       "tavrin: standard output: cannot write the report: No space left on device\n"},
      {{"a.log"}, "", 5, "tavrin: standard output: cannot write the report\n"},
      {{"--help"},
       "Broken pipe",
       5,
       "tavrin: standard output: cannot write the help: Broken pipe\n"},
      {{"--version"}, "", 5, "tavrin: standard output: cannot write the version\n"},
      // A run that ends in an error keeps its status; its own line tells why.
      {{},
       "No space left on device",
       8,
       "tavrin: no arguments: name the log files to read (and a configuration file with /c)\n"},
      {{"nosuch.log"},
       "No space left on device",
       7,
       "tavrin: nosuch.log: cannot open log file: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "TAVRIN");
    FailingSink out(c.reason);
    StringSink err;
    Platform platform{out, err, files, fixed_time};
    SCOPED_TRACE(c.err);
    EXPECT_EQ(run(arguments, platform), c.status);
    EXPECT_EQ(err.text(), c.err);
  }
}

TEST(RunTest, HelpAndVersionPrintTheirTextAloneAndReadNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string starts;  // the text's first line
  };
  // The first of --help and --version decides, and an invalid option after it is not reached. A
  // configuration that stands before --help stays unread, although one before an invalid option is
  // read; the empty list of opened files checks this.
  const Case cases[] = {
      {{"--help"}, "Usage: tavrin [OPTION]... LOGFILE... [/cCONFIGFILE]...\n"},
      {{"--version"}, "tavrin 1.11\n"},
      {{"/ca.cfg", "a.log", "--help", "nosuch.log"}, "Usage: tavrin"},
      {{"--help", "/x", "--x"}, "Usage: tavrin"},
      {{"--rules=ascii", "--version", "--help"}, "tavrin 1.11\n"},
      {{"--help", "--", "-"}, "Usage: tavrin"},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.cfg"] = "dollars=10\n";
    files.contents["a.log"] = k_alpha_session;
    files.standard_input = k_beta_session;
    SCOPED_TRACE(c.arguments.back());
    const Outcome got = run_with(files, c.arguments);
    EXPECT_TRUE(got.out.starts_with(c.starts)) << got.out;
    // The old banner must not be printed here: these texts stand alone.
    EXPECT_EQ(got.out.find("TAVRIN version"), std::string::npos);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(files.opened.empty());
    EXPECT_EQ(got.err, "");
  }
}

TEST(RunTest, AfterTwoDashesEveryArgumentIsALogAndADashIsStandardInput) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> finished;  // in the order read
    std::string hub_line;
  };
  // The hub lines add up the sessions: five logs of 12 minutes give 01:00, and a.log and standard
  // input taken twice each give 12 + 5 + 12 + 5 = 34 minutes over 4 sessions and 2 nodes. Before
  // the "--" an option may still follow a log, as --progress does; behind it even a second "--" is
  // a file name.
  const Case cases[] = {
      {{"--", "/var/log/hub.log", "-odd.log", "/ca.cfg", "--help", "--"},
       {"/var/log/hub.log", "-odd.log", "/ca.cfg", "--help", "--"},
       "   HUB    " + field("5", 22) + field("1", 22) + "01:00\n"},
      {{"--", "-"}, {"-"}, "   HUB    " + field("1", 22) + field("1", 22) + "00:05\n"},
      {{"a.log", "--", "-", "a.log", "-"},
       {"a.log", "-", "a.log", "-"},
       "   HUB    " + field("4", 22) + field("2", 22) + "00:34\n"},
      {{"--rules=ascii", "a.log", "--progress", "--", "--no-progress"},
       {"a.log", "--no-progress"},
       "   HUB    " + field("2", 22) + field("1", 22) + "00:24\n"},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    // These files are named like options, so an argument taken for an option would be missing from
    // the finished list.
    for (const char* name :
         {"/var/log/hub.log", "-odd.log", "/ca.cfg", "--help", "--", "a.log", "--no-progress"}) {
      files.contents[name] = k_alpha_session;
    }
    files.standard_input = k_beta_session;
    SCOPED_TRACE(c.arguments.back());
    const Outcome got = run_with(files, c.arguments);
    EXPECT_EQ(files.finished, c.finished);
    // "/ca.cfg" behind the two dashes has to be read as a log and must not become the
    // configuration in the title.
    EXPECT_NE(got.out.find("Config: NONE"), std::string::npos);
    EXPECT_NE(got.out.find(c.hub_line), std::string::npos) << got.out;
    EXPECT_EQ(got.status, 0);
    // Every log holds the same session, which the run rightly notes; nothing
    // else is said.
    std::string said;
    // Takes the error text apart line by line, each with its newline, and collects what is not the
    // known note about equal first lines. Whatever remains is shown by the comparison in full.
    for (std::size_t at = 0; at < got.err.size();) {
      const std::size_t end = got.err.find('\n', at) + 1;
      const std::string line = got.err.substr(at, end - at);
      if (line.find(": warning: the first session line is the same as that of ") ==
          std::string::npos) {
        said += line;
      }
      at = end;
    }
    EXPECT_EQ(said, "");
  }
}

TEST(RunTest, StandardInputIsNamedSoInTheDiagnostics) {
  FakeFiles files;
  files.standard_input = k_alpha_session + "03/01/92  15:00 Session Complete\n";
  Outcome got = run_with(files, {"--", "-"});
  EXPECT_EQ(got.status, 3);
  EXPECT_EQ(
      got.err,
      "tavrin: standard input:6: Session Complete while no session is open (Session End before "
      "a Session Start)\n");

  // Without a value the fake refuses to open standard input. The run must then fail as for any log
  // that cannot be opened, with the spelled-out name instead of "-".
  files.standard_input.reset();
  got = run_with(files, {"--", "-"});
  EXPECT_EQ(got.out, k_banner + k_usage + "Error opening log file!\n\n" + k_bel);
  EXPECT_EQ(got.status, 7);
  EXPECT_EQ(got.err, "tavrin: standard input: cannot open log file: Bad file descriptor\n");
}

TEST(RunTest, SettingsAloneAreNoArguments) {
  // None of these names a log or a configuration. They count as no arguments at all, so the
  // outcome is that of an empty command line.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--"},
                                                    {"--rules=ascii"},
                                                    {"--progress", "--"},
                                                    {"--no-progress"}}) {
    FakeFiles files;
    files.contents["TAVRIN.CFG"] = "dollars=10\n";
    SCOPED_TRACE(arguments.front());
    const Outcome got = run_with(files, arguments);
    EXPECT_EQ(got.out, k_banner + k_usage + k_bel);
    EXPECT_EQ(got.status, 8);
    EXPECT_TRUE(files.opened.empty());
  }
}

TEST(RunTest, RulesComeFromTheOptionElseTheEnvironment) {
  struct Case {
    std::vector<std::string> options;
    // Null and empty are different: an unset variable is silent, while an empty one is an unknown
    // value and brings a message.
    const char* variable;  // TAVRIN_RULES, null when unset
    std::string double_rule;  // the report's first line
    std::string err;
  };
  // With auto, or with nothing chosen, the run does not draw the line itself but hands it to the
  // sink, which here writes the mark.
  const std::string marked = "[rule 75]\n";  // left to the sink
  const std::string cp437 = std::string(75, '\xCD') + "\n";
  std::string utf8;
  // Three bytes for each of the 75 characters, so this line is 225 bytes long before its newline.
  // The comparison below takes its length from the expected text for that reason.
  for (int i = 0; i < 75; ++i) utf8 += "\xE2\x95\x90";
  utf8 += "\n";
  const std::string ascii = std::string(75, '=') + "\n";
  // An option wins over the variable, and the last of several options wins. A bad variable is not
  // even mentioned when an option is given, and --rules=auto also sets aside a valid one. Names
  // are accepted in either case, and "UTF8" without its dash as well.
  const Case cases[] = {
      {{}, nullptr, marked, ""},
      {{"--rules=auto"}, nullptr, marked, ""},
      {{"--rules=cp437"}, nullptr, cp437, ""},
      {{"--rules=utf-8"}, nullptr, utf8, ""},
      {{"--rules=UTF8"}, nullptr, utf8, ""},
      {{"--rules=ascii"}, nullptr, ascii, ""},
      {{"--rules=utf-8", "--rules=ascii"}, nullptr, ascii, ""},
      {{}, "ascii", ascii, ""},
      {{}, "Utf-8", utf8, ""},
      {{},
       "",
       marked,
       "tavrin: TAVRIN_RULES: unknown rules \"\" (auto, cp437, utf-8 or ascii); drawn as with "
       "auto\n"},
      {{"--rules=cp437"}, "ascii", cp437, ""},
      {{"--rules=auto"}, "ascii", marked, ""},
      {{},
       "box",
       marked,
       "tavrin: TAVRIN_RULES: unknown rules \"box\" (auto, cp437, utf-8 or ascii); drawn as with "
       "auto\n"},
      {{"--rules=ascii"}, "box", ascii, ""},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.contents["a.log"] = k_alpha_session;
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.begin(), "TAVRIN");
    arguments.push_back("a.log");
    RuleMarkingSink out;
    StringSink err;
    Platform platform{out, err, files, fixed_time, Surroundings{c.variable, false}};
    // Index 1 exists in every case, since the log is always added: without options it is "a.log"
    // itself.
    SCOPED_TRACE(arguments[1] + " TAVRIN_RULES=" + (c.variable ? c.variable : "(unset)"));
    EXPECT_EQ(run(arguments, platform), 0);
    ASSERT_TRUE(out.text().starts_with(k_banner));
    // The rule is compared directly after the banner, where the report begins.
    EXPECT_EQ(out.text().substr(k_banner.size(), c.double_rule.size()), c.double_rule);
    EXPECT_EQ(err.text(), c.err);
  }
}

TEST(RunTest, ProgressLeavesTheOutputAloneAndAShortRunQuiet) {
  FakeFiles files;
  files.contents["a.log"] = k_alpha_session;
  files.standard_input = k_beta_session;
  // The run without the option gives the output to compare with. The logs are in order and hold
  // different sessions, so no warning gets into the error text, which must stay empty.
  const Outcome plain = run_with(files, {"a.log", "--", "-"});
  for (const Surroundings surroundings :
       {Surroundings{nullptr, true}, Surroundings{nullptr, false}}) {
    const Outcome got = run_with(files, {"--progress", "a.log", "--", "-"}, surroundings);
    EXPECT_EQ(got.out, plain.out);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
  }
}

}  // namespace
}  // namespace tavrin
