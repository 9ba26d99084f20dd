// A whole run in process: the command line is fixed, the configuration file
// and the log come from the fuzzer, the output goes to memory.
//
// Input: one byte of flags, one byte giving the length of the configuration
// file, that many bytes of configuration, and the log as the rest.
//   flags bits 0-1: 0 the configuration is named by /cfuzz.cfg; 1 it is the
//                   default TAVRIN.CFG; 2 there is none; 3 /cfuzz.cfg and the
//                   log named twice
//   flags bits 2-7: 0 the files are delivered whole, otherwise in reads of
//                   that many bytes
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dostext/piece_reader.h"
#include "driver/run.h"
#include "fuzz_support.h"
#include "os/output.h"

namespace {

using tavrin::fuzz::check;

class MemoryFiles : public tavrin::FileOpener {
 public:
  std::map<std::string, std::string> contents;
  std::size_t chunk = static_cast<std::size_t>(-1);

  std::unique_ptr<tavrin::ByteSource> open(const std::string& path, std::string& reason) override {
    const auto found = contents.find(path);
    if (found == contents.end()) {
      reason = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<tavrin::MemorySource>(found->second, chunk);
  }
};

const std::string k_banner = "\nTAVRIN version 1.11\n\n\n";

bool ends_with(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrin::fuzz::Input input(data, size);
  const std::uint8_t flags = input.byte();
  const std::size_t config_length = input.byte();
  const std::string config(input.take(config_length));
  const std::string log(input.rest());

  MemoryFiles files;
  if (const unsigned chunk = flags >> 2; chunk != 0) files.chunk = chunk;
  std::vector<std::string> arguments{"tavrin"};
  switch (flags & 3) {
    case 0:
      arguments.insert(arguments.end(), {"/cfuzz.cfg", "a.log"});
      files.contents["fuzz.cfg"] = config;
      break;
    case 1:
      arguments.insert(arguments.end(), {"a.log"});
      files.contents["TAVRIN.CFG"] = config;
      break;
    case 2:
      arguments.insert(arguments.end(), {"a.log"});
      break;
    default:
      arguments.insert(arguments.end(), {"a.log", "-Cfuzz.cfg", "a.log"});
      files.contents["fuzz.cfg"] = config;
      break;
  }
  files.contents["a.log"] = log;

  tavrin::StringSink out;
  tavrin::StringSink err;
  tavrin::Platform platform{out, err, files, [] { return tavrin::LocalTime{14, 5, 4, 2, 92}; }};
  const int status = tavrin::run(arguments, platform);

  tavrin::fuzz::check_diagnostics(err.text(), status != 0);
  check(out.text().compare(0, k_banner.size(), k_banner) == 0, "every run opens with the banner");
  const bool has_report = out.text().find("HUB Activity") != std::string::npos;
  switch (status) {
    case 0:
      check(has_report, "a run that ends 0 prints the report");
      check(out.text().compare(k_banner.size(), 75, std::string(75, '\xCD')) == 0,
            "the report opens with a double rule");
      check(ends_with(out.text(), "\n"), "the report ends with a line end");
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 10:
      check(!has_report, "no report after an error");
      check(ends_with(out.text(), "\x07"), "an error ends with the BEL byte");
      break;
    default:
      check(false, "the status is 0 or an error a reading can raise");
  }
  return 0;
}
