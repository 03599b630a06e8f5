#!/usr/bin/env bash
# Fuzzes the program's input readers with libFuzzer (clang), each for
# FUZZ_SECONDS (default 180): the JSON reader with the key sorting, copying
# and writing after it, the argument decoder, the host-file reader, the
# metric parser, the byte-range parser and the media path check. Not part of
# the tests. Every target runs its full time, going on past crashes, time-outs
# and memory blow-ups; the inputs that caused them are left in
# build-fuzz/findings/TARGET/. The figures of every target and all findings
# are listed at the end, and the exit status is 1 when there was any.
#   ./scripts/fuzz.sh [target...]     e.g. ./scripts/fuzz.sh host_file
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-180}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(json command_args host_file metrics byte_range media_path)

# clang 16: the code uses std::source_location, which clang 14 cannot build with libstdc++ 12.
if ! command -v clang++-16 >/dev/null || [ ! -d /usr/lib/llvm-16/lib/clang/16/lib/linux ]; then
  apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends clang-16 libclang-rt-16-dev
fi
CC=clang-16 CXX=clang++-16 cmake -S native -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELKIN_FUZZ=ON -DPELKIN_BUILD_TESTS=OFF -DPELKIN_BUILD_PAGE=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

summary=()
failed=0
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  findings="build-fuzz/findings/$t"
  log="build-fuzz/fuzz_$t.log"
  # Findings are those of this run; the seeds (read only) keep the ones already fixed.
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "native/fuzz/seeds/$t" ] && seeds=("native/fuzz/seeds/$t")
  echo "== fuzz_$t for ${seconds}s (log: $log)"
  rc=0
  "build-fuzz/fuzz/fuzz_$t" "$corpus" "${seeds[@]}" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || rc=$?
  # The fork mode's last status line: "#RUNS: cov: N ft: N corp: N exec/s: N oom/timeout/crash: a/b/c ...".
  status=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  runs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$status")
  cov=$(sed -nE 's/.* cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 edges, \2 features, corpus \3/p' <<<"$status")
  found=$(find "$findings" -type f | wc -l)
  line="fuzz_$t: ${runs:-0} executions, ${cov:-no coverage figures}, $found finding(s)"
  if [ "$rc" -ne 0 ]; then
    line+=", libFuzzer exited with $rc (see $log)"
  fi
  if [ "$found" -gt 0 ] || [ "$rc" -ne 0 ]; then
    failed=1
  fi
  echo "$line"
  summary+=("$line")
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo
  echo "findings (replay one with build-fuzz/fuzz/fuzz_TARGET FILE):"
  find build-fuzz/findings -type f | sort
  exit 1
fi
