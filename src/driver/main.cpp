// tavrin: prints the hub's activity report for the relay logs it is given.
// The environment is read here, once; the run gets it as plain settings.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "driver/error_text.h"
#include "driver/run.h"
#include "driver/thread_count.h"
#include "os/cpu_count.h"
#include "os/disk_files.h"
#include "os/local_time.h"
#include "os/process.h"
#include "os/stream_sink.h"
#include "os/terminal.h"

namespace {

// The least memory a run starts with. The runtime takes its reserve for
// the exceptions that say memory ran out (some 70 KiB) from the same heap
// before main; with less than this left, it may have found no room for
// it, and the first such exception would abort the program.
constexpr std::size_t k_memory_to_start = 64 * 1024;

bool memory_to_start() {
  void* block = std::malloc(k_memory_to_start);
  std::free(block);
  return block != nullptr;
}

// The end of a run that found no memory where it could not say for which
// file: its line, written without taking any, and the status of a log
// that cannot be read.
int out_of_memory() {
  tavrin::write_at_once(tavrin::StandardStream::Error, "tavrin: out of memory\n");
  return tavrin::exit_status(tavrin::ErrorCode::LogOpen);
}

}  // namespace

int main(int argc, char** argv) {
  if (!memory_to_start()) return out_of_memory();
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
  try {
    return tavrin::run(arguments, platform);
  } catch (const std::bad_alloc&) {
    // Out of memory where no file was being read, as in drawing the report:
    // what was written stands, and the run says why it stopped.
    out.flush();
    return out_of_memory();
  }
}
