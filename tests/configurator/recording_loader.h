// A shell script that stands in for torvik.bin: it records what it was given
// into the folder named by $ZOR_TEST_RECORD (args: $0 and its arguments one
// a line; env: its environment; mode: the permission bits of its last
// argument; set.ini: a copy of that file) and ends with exit code 3. The
// holding variant then waits until a file "release" appears there (at most
// 60 s), so that a test can act while the loader runs.
#pragma once

namespace zor_test {

inline constexpr char kRecordingLoader[] = R"(#!/bin/sh
out="$ZOR_TEST_RECORD"
env > "$out/env"
for last in "$@"; do :; done
stat -c %a "$last" > "$out/mode"
cp "$last" "$out/set.ini"
printf '%s\n' "$0" "$@" > "$out/args.tmp" && mv "$out/args.tmp" "$out/args"
exit 3
)";

inline constexpr char kHoldingLoader[] = R"(#!/bin/sh
out="$ZOR_TEST_RECORD"
for last in "$@"; do :; done
cp "$last" "$out/set.ini"
printf '%s\n' "$0" "$@" > "$out/args.tmp" && mv "$out/args.tmp" "$out/args"
i=0
while [ ! -e "$out/release" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done
exit 0
)";

} // namespace zor_test
