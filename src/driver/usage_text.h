// The two fixed texts of the command line: the banner that opens every run
// and the usage text.
#pragma once

#include "os/output.h"

namespace tavrin {

void print_banner(Sink& out);
void print_usage(Sink& out);

}  // namespace tavrin
