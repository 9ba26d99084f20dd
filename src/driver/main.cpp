// tavrin: prints the hub's activity report for the relay logs it is given.
// The environment is read here, once; the run gets it as plain settings.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/thread_count.h"
#include "os/cpu_count.h"
#include "os/disk_files.h"
#include "os/local_time.h"
#include "os/process.h"
#include "os/stream_sink.h"
#include "os/terminal.h"

int main(int argc, char** argv) {
  tavrin::prepare_process_signals();
  const std::vector<std::string> arguments = tavrin::command_line_arguments(argc, argv);
  const bool utf8_locale = tavrin::locale_names_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                     std::getenv("LANG"));
  tavrin::StreamSink out(tavrin::StandardStream::Output, utf8_locale);
  tavrin::StreamSink err(tavrin::StandardStream::Error, utf8_locale);
  tavrin::DiskFiles files;
  const std::size_t threads =
      tavrin::thread_count_from(std::getenv("TAVRIN_THREADS"), tavrin::usable_cpus());
  const tavrin::Surroundings surroundings{std::getenv("TAVRIN_RULES"),
                                          tavrin::is_terminal(tavrin::StandardStream::Error),
                                          tavrin::standard_input_is_terminal(), threads};
  tavrin::Platform platform{out, err, files, tavrin::local_time_now, surroundings};
  return tavrin::run(arguments, platform);
}
