#!/usr/bin/env bash
# Runs one end-to-end case against the built binary and compares its output.
#
# A case is a folder holding the input files and:
#   args          the arguments, one a line (optional)
#   stdin         what the binary reads on standard input (optional)
#   run           a bash script run instead of the plain call, with $TAVRIN
#                 naming a command that runs the program, whatever runs it
#                 (optional; for pipes and redirections). One that finds
#                 the machine cannot hold the case writes why into a file
#                 named skipped, and the case is skipped.
#   expected.out  standard output, byte for byte, the title's time masked
#   expected.err  standard error (optional; empty when absent)
#   status        the exit status (optional; 0 when absent)
#   skip-on       the test legs the case cannot run on, one a line: the leg's
#                 name, then why (optional; lines starting with # are comments)
# The case runs in a scratch copy of its folder, so a TAVRIN.CFG in it is found.
#
# The environment may name the command that runs the program, for a binary
# of another machine or CPU model, and the leg the case runs on:
#   TAVRIN_RUNNER   e.g. "qemu-aarch64 -L /usr/aarch64-linux-gnu" or "wine"
#                   (words split at blanks; empty or unset: run it directly)
#   TAVRIN_LEG      native (the default), avx2, nehalem, aarch64, windows, or
#                   sanitizers (the native build under ASan and UBSan)
# A case skipped on its leg exits 77.
set -u
binary=$1
case_dir=$2
leg=${TAVRIN_LEG:-native}

if [ -f "$case_dir/skip-on" ]; then
  while read -r skip_leg reason; do
    if [ "$skip_leg" = "$leg" ]; then
      echo "skipped on $leg: $reason"
      exit 77
    fi
  done < <(grep -v '^[[:space:]]*#' "$case_dir/skip-on")
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/case
mkdir "$scratch/bin" "$work"
cp -R "$case_dir"/. "$work"/
rm -f "$work/skip-on"

# $TAVRIN is one command whatever runs the program: a script that execs the
# runner with the binary, beside which nothing else is needed. The binary
# itself and the runner are in $TAVRIN_BINARY and $TAVRIN_RUNNER.
tavrin=$scratch/bin/tavrin
read -ra runner <<< "${TAVRIN_RUNNER:-}"
binary_path=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
# A POSIX shell, not bash: bash warns on standard error when a case sets a
# locale the machine does not have.
sh_quote() { printf " '%s'" "${1//\'/\'\\\'\'}"; }
{
  echo '#!/bin/sh'
  printf 'exec'
  for word in "${runner[@]}" "$binary_path"; do sh_quote "$word"; done
  echo ' "$@"'
} > "$tavrin"
chmod +x "$tavrin"
export TAVRIN_BINARY=$binary_path TAVRIN_RUNNER=${TAVRIN_RUNNER:-}
cd "$work" || exit 1

args=()
[ -f args ] && mapfile -t args < args
input=/dev/null
[ -f stdin ] && input=stdin

if [ -f run ]; then
  TAVRIN=$tavrin bash run < "$input" > actual.out 2> actual.err
else
  "$tavrin" "${args[@]}" < "$input" > actual.out 2> actual.err
fi
status=$?
if [ -f skipped ]; then
  echo "skipped on $leg: $(cat skipped)"
  exit 77
fi

# The title line ends with the time of the run: HH:MM on MM/DD/YY.
LC_ALL=C sed -E '/HUB Activity/s#[0-9]{2}:[0-9]{2} on [0-9]{2}/[0-9]{2}/[0-9]{2,}$#HH:MM on MM/DD/YY#' \
  actual.out > actual.masked

failed=0
expected_status=0
[ -f status ] && expected_status=$(cat status)
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
if ! cmp -s expected.out actual.masked; then
  echo "standard output differs (expected, actual):"
  diff <(od -c expected.out) <(od -c actual.masked) | head -40
  failed=1
fi
[ -f expected.err ] || : > expected.err
if ! cmp -s expected.err actual.err; then
  echo "standard error differs:"
  diff expected.err actual.err | head -20
  failed=1
fi
exit $failed
