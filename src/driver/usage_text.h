// The fixed texts of the command line: the banner that opens every run, the
// usage text, and the texts of --help and --version, which open with no
// banner.
#pragma once

#include "os/output.h"

namespace tavrin {

void print_banner(Sink& out);
void print_usage(Sink& out);
void print_help(Sink& out);
void print_version(Sink& out);

}  // namespace tavrin
