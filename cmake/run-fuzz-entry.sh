#!/bin/sh
# run-fuzz-entry.sh SCRATCH RUN TARGET ARGUMENTS...: runs a fuzz target as its test entry does (SCRATCH
# takes the new inputs; RUN the output and the temporary folder), then holds it to what a search of hours
# needs of it: no line of its own for each input (libFuzzer's status lines are left out with -verbosity=0),
# and nothing left in the temporary folder.
set -u
scratch=$1
run=$2
shift 2
rm -rf "$run"
mkdir -p "$scratch" "$run/tmp"
log="$run/output.txt"
TMPDIR="$run/tmp" "$@" -verbosity=0 >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$log"
  exit "$status"
fi
# What libFuzzer prints at verbosity 0: its start, new functions, the dictionary it recommends, statistics.
own='^(INFO:|	NEW_FUNC|#|"|MS:|stat::|Done |$)'
lines=$(grep -avcE "$own" "$log")
# A few lines at the start (a driver's notice) are no flood.
if [ "$lines" -gt 10 ]; then
  echo "The target printed $lines lines of its own; the first of them:"
  grep -avE "$own" "$log" | head -n 10
  exit 1
fi
left=$(ls -A "$run/tmp")
if [ -n "$left" ]; then
  echo "The target left in its temporary folder: $left"
  exit 1
fi
