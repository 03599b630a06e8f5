#!/usr/bin/env bash
# Fuzzes the program's input readers with libFuzzer (clang), each for
# FUZZ_SECONDS (default 180): the argument decoder, the host-file reader, the
# metric parser, the byte-range parser and the media path check. Not part of
# the tests. A finding stops the run and leaves its input in build-fuzz/findings/.
#   ./scripts/fuzz.sh [target...]     e.g. ./scripts/fuzz.sh host_file
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-180}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(command_args host_file metrics byte_range media_path)

# clang 16: the code uses std::source_location, which clang 14 cannot build with libstdc++ 12.
if ! command -v clang++-16 >/dev/null || [ ! -d /usr/lib/llvm-16/lib/clang/16/lib/linux ]; then
  apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends clang-16 libclang-rt-16-dev
fi
CC=clang-16 CXX=clang++-16 cmake -S native -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELKIN_FUZZ=ON -DPELKIN_BUILD_TESTS=OFF -DPELKIN_BUILD_PAGE=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  [ -d "native/fuzz/seeds/$t" ] && cp -n native/fuzz/seeds/"$t"/* "$corpus"/ 2>/dev/null || true
  echo "== fuzz_$t for ${seconds}s"
  log="build-fuzz/fuzz_$t.log"
  if ! "build-fuzz/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -artifact_prefix="build-fuzz/findings/$t-" -print_final_stats=1 >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz_$t found a fault; its input is in build-fuzz/findings/" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$log" || true
done
