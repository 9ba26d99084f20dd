// tavrin: prints the hub's activity report for the relay logs it is given.
#include <csignal>
#include <string>
#include <vector>

#include "driver/disk_files.h"
#include "driver/run.h"
#include "report/sink.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early ends the run the usual way.
  std::signal(SIGPIPE, SIG_DFL);
  const std::vector<std::string> arguments(argv, argv + argc);
  tavrin::FdSink out(1);
  tavrin::FdSink err(2);
  tavrin::DiskFiles files;
  tavrin::Platform platform{out, err, files, tavrin::local_time_now};
  return tavrin::run(arguments, platform);
}
