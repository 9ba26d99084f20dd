// tavrin: prints the hub's activity report for the relay logs it is given.
#include <string>
#include <vector>

#include "driver/run.h"
#include "os/system.h"

int main(int argc, char** argv) {
  tavrin::prepare_process_signals();
  const std::vector<std::string> arguments = tavrin::command_line_arguments(argc, argv);
  tavrin::StreamSink out(tavrin::StandardStream::Output);
  tavrin::StreamSink err(tavrin::StandardStream::Error);
  tavrin::DiskFiles files;
  tavrin::Platform platform{out, err, files, tavrin::local_time_now};
  return tavrin::run(arguments, platform);
}
