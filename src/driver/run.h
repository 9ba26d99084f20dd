// One run of the program: banner, command line, configuration files, logs,
// report. Every configuration file is read before the first log, and any
// fatal error ends the run with its message and no report.
//
// Standard output gets exactly the program's fixed texts and the report in
// the text form, and the document or nothing in the other forms. Under
// --strict it gets nothing at all when the run warned, which ends it with
// status 11. Standard error gets, at the end of the run, the warnings about
// the input, then the line of the fatal error that ended the run, of a
// report that could not be written or of the --strict stop, each as
// "tavrin: FILE:LINE: what happened"; while logs are read, the line of the
// progress (driver/progress.h), if shown.
// A --help or --version prints its text alone, without the banner.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "os/disk_files.h"
#include "os/local_time.h"
#include "os/output.h"

namespace tavrin {

using Clock = std::function<LocalTime()>;

// What main learns of the program's surroundings, once, at start-up.
struct Surroundings {
  const char* rules = nullptr;  // TAVRIN_RULES; null when it is not set
  bool error_is_terminal = false;  // standard error is a terminal
  bool input_is_terminal = false;  // standard input is a terminal
  std::size_t threads = 1;  // threads that read a big log (driver/thread_count.h)
};

struct Platform {
  Sink& out;  // the banner, the report and the messages of the run's own texts
  Sink& err;  // diagnostics: the line of a fatal error, the warnings; the progress
  FileOpener& files;
  Clock clock;
  Surroundings surroundings = {};
};

inline constexpr const char* k_default_config = "TAVRIN.CFG";

// `arguments` holds the program's name first. Returns the exit status.
int run(std::span<const std::string> arguments, Platform& platform);

}  // namespace tavrin
