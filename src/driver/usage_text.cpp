/*
 * Writes constant text into whatever Sink the caller passes, filling in just the version and the
 * name of the licence file from constants. The four functions share no state and none calls
 * another, so the caller alone decides which texts appear and in what order. The result of a write
 * is not looked at here. Nothing in this code ties the wording to the option handling or the exit
 * statuses, so a change to either must be carried into the help by hand.
 */
#include "driver/usage_text.h"

#include "version.h"

namespace tavrin {

// Starts with a line feed, which sets the version line apart from whatever stands before it, such
// as a shell prompt.
void print_banner(Sink& out) {
  out.write("\nTAVRIN version ");
  out.write(k_version);
  out.write("\n");
  // With the line feed just written this makes three in a row: one ends the version line, two
  // leave empty lines before the text that follows.
  out.write("\n\n");
}

void print_usage(Sink& out) {
  out.write("Usage: TAVRIN Quorvixlog <Quorvixlog2...> </cconfigfile>\n\n");
  // No line feed here: the first switch continues this line. A further switch would need a line of
  // its own, indented 16 columns to stand under "/c" (5 spaces, the 9 characters of "switches:", 2
  // spaces).
  out.write("     switches:");
  out.write("  /c - configuration file\n\n");
}

// Each line within 80 columns.
void print_help(Sink& out) {
  // One string made of adjacent literals, so each piece needs its own \n and no comma between
  // them. Descriptions start after 19 columns and their continuations two further in.
  out.write(
      "Usage: tavrin [OPTION]... LOGFILE... [/cCONFIGFILE]...\n"
      "  or:  tavrin [OPTION]... [/cCONFIGFILE]... -- LOGFILE...\n"
      "Print the HUB Activity report of a hub's relay logs on standard output.\n"
      "\n"
      "  /cFILE           read the configuration file FILE, its path glued to the\n"
      "                     letter (also -cFILE, /CFILE, -CFILE); without it,\n"
      "                     TAVRIN.CFG is read when the current directory has one\n"
      "  --config=FILE    the same as /cFILE (also --config FILE)\n"
      "  --               every argument after it is a log file, whatever its first\n"
      "                     character; - alone there is standard input\n"
      "  --format=FORM    the report as text (the default), csv, json or html; the\n"
      "                     last three print nothing on standard output when the\n"
      "                     run fails (the error is on standard error); csv and\n"
      "                     json give each node whole cents that add up to the\n"
      "                     dollar amount exactly (largest remainder)\n"
      "  --by=UNIT        csv and json: the figures per day or per month too\n"
      "  --rules=STYLE    the text report's rules: auto (the default: box characters\n"
      "                     on a terminal that shows them), cp437, utf-8 or ascii\n"
      "  --progress       show how far the reading has come on standard error, even\n"
      "                     when it is not a terminal\n"
      "  --no-progress    never show it\n"
      "  --strict         print no report when the run warns: the warnings, then\n"
      "                     exit status 11\n"
      "  --help           print this help and exit\n"
      "  --version        print the version, the licence and its file, and exit\n"
      "\n"
      "Before --, any other argument that begins with / or - is an invalid option.\n"
      "\n"
      "Environment:\n"
      "  TAVRIN_RULES     the rules when --rules is not given (its values)\n"
      "  TAVRIN_THREADS   how many threads read a log of 4 MiB or more\n"
      "  LC_ALL, LC_CTYPE, LANG  whether a terminal shows UTF-8 (for auto rules)\n"
      "\n"
      "Exit status:\n"
      "   0  the report was printed (or this help, or the version)\n"
      "   1  a session started while the one before had not ended\n"
      "   2  more than 200 nodes in the logs\n"
      "   3  a session ended that had not started\n"
      "   4  an invalid date in a log or a configuration file\n"
      "   5  the report could not be written\n"
      "   6  a configuration file could not be opened or read\n"
      "   7  a log file could not be opened or read (or shrank, or memory ran out)\n"
      "   8  no arguments (or long options alone, such as --rules)\n"
      "   9  an invalid option, or an end date before the begin date\n"
      "  10  the dollar amount is 100000 or more\n"
      "  11  --strict, and the run warned (the warnings are on standard error)\n"
      "\n"
      "Warnings on standard error, which change neither the report nor the status,\n"
      "tell of input read by the rules but most likely not meant: among them logs\n"
      "given newest first (give the oldest first), a node name cut to its letters\n"
      "and digits (O'BRIEN counts as O), a tavrin.cfg where only TAVRIN.CFG is\n"
      "read, dollars over logs of no bytes, settings that count no session, and\n"
      "slips in configuration lines (each line named).\n"
      "\n"
      "Examples:\n"
      "  tavrin /chub.cfg hub.log\n"
      "  zcat hub.log.gz | tavrin -- -\n"
      "  tavrin --strict --format=csv -- /var/log/hub/*.log > bill.csv\n"
      "  tavrin --format=json --by=month -- /var/log/hub/*.log > months.json\n"
      "  tavrin --format=html /chub.cfg -- /var/log/hub/*.log > report.html\n"
      "\n"
      "The manual: man tavrin (on Windows, tavrin.txt beside tavrin.exe).\n");
}

// Unlike the banner, it begins directly with the name, so the version stands on the first line of
// output.
void print_version(Sink& out) {
  out.write("tavrin ");
  out.write(k_version);
  // The leading \n ends the version line; the last piece stops after a space, for the file name to
  // complete the sentence.
  out.write(
      "\n"
      "Copyright (c) 2026 The TAVRIN developers\n"
      "MIT License: free to use, change and pass on, with NO WARRANTY; the whole\n"
      "text is in ");
  // With 11 characters before it and the full stop after, a name of up to 68 keeps the line within
  // 80 columns.
  out.write(k_copyright_file);
  out.write(".\n");
}

}  // namespace tavrin
