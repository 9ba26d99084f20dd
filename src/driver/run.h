// One run of the program: banner, command line, configuration files, logs,
// report. Every configuration file is read before the first log, and any
// fatal error ends the run with its message and no report.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "platform/local_time.h"
#include "platform/output.h"
#include "platform/system.h"

namespace tavrin {

using Clock = std::function<LocalTime()>;

struct Platform {
  Sink& out;  // the banner, the report and every message
  Sink& err;  // only the note that the output could not be written
  FileOpener& files;
  Clock clock;
};

inline constexpr const char* k_default_config = "TAVRIN.CFG";

// `arguments` holds the program's name first. Returns the exit status.
int run(std::span<const std::string> arguments, Platform& platform);

}  // namespace tavrin
