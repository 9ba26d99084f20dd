// tavrin: prints the hub's activity report for the relay logs it is given.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver/thread_count.h"
#include "os/cpu_count.h"
#include "os/system.h"

int main(int argc, char** argv) {
  tavrin::prepare_process_signals();
  const std::vector<std::string> arguments = tavrin::command_line_arguments(argc, argv);
  tavrin::StreamSink out(tavrin::StandardStream::Output);
  tavrin::StreamSink err(tavrin::StandardStream::Error);
  tavrin::DiskFiles files;
  // The environment is read here, once; the run gets plain settings.
  const std::size_t threads =
      tavrin::thread_count_from(std::getenv("TAVRIN_THREADS"), tavrin::usable_cpus());
  tavrin::Platform platform{out, err, files, tavrin::local_time_now, threads};
  return tavrin::run(arguments, platform);
}
