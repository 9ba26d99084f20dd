#include "driver/run_logs.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/log_files.h"
#include "driver/log_set.h"
#include "log/log_reader.h"
#include "log/log_series.h"

namespace tavrin {

namespace {

// What every reading of a log needs from the run.
struct LogRun {
  Platform& platform;
  RunState& state;
  const LogReading reading;
  PeriodBook* periods;
  Progress* watcher;  // for the logs named by path
  Progress* input_watcher;  // for standard input
};

// Reads one log whole, named `name` in the diagnostics, as the reader of
// read_file() and read_standard_input().
auto whole_log(LogRun& run, const std::string& name, Progress* shown_on) {
  return [&run, &name, shown_on](ByteSource& file) {
    RunState& state = run.state;
    state.sessions.log_paths.push_back(name);
    FirstBytes first(file);
    if (shown_on == nullptr) {
      read_log(first, state.config, state.table, state.totals, state.sessions, state.diagnostics,
               run.reading, run.periods, &state.listed);
    } else {
      CountingSource counted(first);
      const ProgressWatch watch(shown_on, name, counted);
      read_log(counted, state.config, state.table, state.totals, state.sessions, state.diagnostics,
               run.reading, run.periods, &state.listed);
    }
    after_log(state, first.facts());
  };
}

const std::string k_input_name = k_standard_input;

// Reads the log `argument` names, whole: a file, or standard input.
void read_named_log(LogRun& run, const Argument& argument) {
  if (argument.role == ArgumentRole::StandardInput) {
    return read_standard_input(run.platform, run.state,
                               whole_log(run, k_input_name, run.input_watcher));
  }
  read_file(run.platform, run.state, *argument.text, *argument.text, k_log_file,
            whole_log(run, *argument.text, run.watcher));
}

// The logs of the command line as a series.
class RunSeries : public LogSeries {
 public:
  RunSeries(LogRun& run, std::vector<const Argument*> logs)
      : run_(run), logs_(std::move(logs)), ahead_(logs_.size()) {}
  ~RunSeries() override { stop_showing(); }
  RunSeries(const RunSeries&) = delete;
  RunSeries& operator=(const RunSeries&) = delete;

  std::size_t count() const override { return logs_.size(); }

  ByteSource* open_ahead(std::size_t index) override {
    const Argument& argument = *logs_[index];
    if (argument.role != ArgumentRole::Log) return nullptr;
    try {
      std::unique_ptr<ByteSource> file = run_.platform.files.open_ahead(*argument.text);
      if (file == nullptr) return nullptr;
      Ahead& ahead = ahead_[index].emplace();
      ahead.file = std::move(file);
      ahead.first.emplace(*ahead.file);
      if (run_.watcher == nullptr) return &*ahead.first;
      return &ahead.counted.emplace(*ahead.first);
    } catch (...) {
      // Without the memory for it here, the log is opened in its turn.
      return nullptr;
    }
  }

  void read_in_turn(std::size_t index) override {
    stop_showing();
    const Argument& argument = *logs_[index];
    if (!ahead_[index]) return read_named_log(run_, argument);
    const Closed closed{ahead_[index]};
    read_opened(run_.platform, run_.state, *ahead_[index]->file, *argument.text, k_log_file,
                whole_log(run_, *argument.text, run_.watcher));
  }

  // Closed at once, on the thread that read it, but where the progress
  // line still looks at it.
  void read_through(std::size_t index) override {
    if (run_.watcher != nullptr) return;
    Ahead& ahead = *ahead_[index];
    ahead.facts = ahead.first->facts();
    ahead.file.reset();
  }

  SessionAccounting& begin(std::size_t index) override {
    RunState& state = run_.state;
    const std::string& path = *logs_[index]->text;
    state.diagnostics.begin_file(path, k_log_file.name_each_place);
    state.sessions.log_paths.push_back(path);
    if (run_.watcher != nullptr) {
      run_.watcher->watch(path, *ahead_[index]->counted, {index + 1, logs_.size()});
      forget_shown();
    }
    account_.emplace(state.config, state.table, state.totals, state.sessions, state.diagnostics,
                     run_.periods, &state.listed);
    return account_->accounting();
  }

  void end(std::size_t index) override {
    account_->end();
    account_.reset();
    std::optional<Ahead>& ahead = ahead_[index];
    after_log(run_.state, ahead->facts ? *ahead->facts : ahead->first->facts());
    // A small log is read in a moment: the line shows it until the next
    // log is begun, rather than nothing most of the time.
    if (run_.watcher != nullptr) {
      shown_ = index;
    } else {
      ahead.reset();
    }
  }

  // The log stays open: an error in its accounting may come while the
  // thread that scans it is still reading it. It is closed with the others
  // once every thread has stopped.
  [[noreturn]] void fail(std::size_t index, std::exception_ptr failure) override {
    account_.reset();
    stop_showing();
    raise_file_error(run_.platform, k_log_file, *logs_[index]->text, failure);
  }

 private:
  // A log opened ahead of its turn, until its end. It is made in its place
  // and never moves: its sources refer to one another. Made on the thread
  // that opens the log and let go on the one that accounts it, each had
  // been a block given back to another thread's heap (bench/README.md,
  // "Many files").
  struct Ahead {
    std::unique_ptr<ByteSource> file;
    std::optional<FirstBytes> first;
    std::optional<CountingSource> counted;  // where the progress is shown
    std::optional<LogFacts> facts;  // once the file is closed
  };

  // Closes a log opened ahead once it has been read in its turn.
  struct Closed {
    std::optional<Ahead>& ahead;
    ~Closed() { ahead.reset(); }
  };

  // The progress line no longer shows a log of the series.
  void stop_showing() {
    if (run_.watcher != nullptr) run_.watcher->unwatch();
    forget_shown();
  }
  // The log the line showed is closed.
  void forget_shown() {
    if (shown_) ahead_[*shown_].reset();
    shown_.reset();
  }

  LogRun& run_;
  std::vector<const Argument*> logs_;
  std::optional<std::size_t> shown_;  // the log the progress line shows, once accounted
  std::vector<std::optional<Ahead>> ahead_;
  std::optional<LogAccount> account_;  // of the log being accounted
};

}  // namespace

void read_logs(const CommandLine& line, Platform& platform, RunState& state, Progress* watcher,
               PeriodBook* periods) {
  // A log typed on the terminal is not drawn over, unless asked for.
  Progress* const input_watcher =
      platform.surroundings.input_is_terminal && line.settings.progress == ProgressMode::Auto
          ? nullptr
          : watcher;
  LogRun run{platform, state,   LogReading{.threads = platform.surroundings.threads},
             periods,  watcher, input_watcher};
  std::vector<const Argument*> logs;
  for (const Argument& argument : line.arguments) {
    if (argument.role == ArgumentRole::Log || argument.role == ArgumentRole::StandardInput) {
      logs.push_back(&argument);
    }
  }
  state.sessions.logs_in_run = logs.size();
  state.logs.expect(logs.size());
  // One log is read as well on its own.
  if (logs.size() > 1) {
    RunSeries series(run, logs);
    if (read_series(series, run.reading, state.config, periods != nullptr,
                    &state.table.published())) {
      return;
    }
  }
  for (const Argument* argument : logs) read_named_log(run, *argument);
}

}  // namespace tavrin
