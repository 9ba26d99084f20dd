/*
 * Writes the banner and usage text piece by piece to the caller's sink; flushing is left to the
 * caller.
 */
#include "driver/usage_text.h"

#include "version.h"

namespace tavrin {

void print_banner(Sink& out) {
  out.write("\nTAVRIN version ");
  out.write(k_version);
  out.write("\n");
  out.write("\n\n");
}

void print_usage(Sink& out) {
  out.write("Usage: TAVRIN Quorvixlog <Quorvixlog2...> </cconfigfile>\n\n");
  out.write("     switches:");
  out.write("  /c - configuration file\n\n");
}

}  // namespace tavrin
