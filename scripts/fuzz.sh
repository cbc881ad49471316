#!/usr/bin/env bash
# Fuzzes the PNG decoder for a bounded time (KV_FUZZ_SECONDS, default 60)
# with libFuzzer, AddressSanitizer (leak check included) and
# UndefinedBehaviorSanitizer. Seeds: the picture set plus small fixtures.
# Exits non-zero on a crash, a sanitizer report or a leak; prints the number
# of executions either way. Built with clang in a CMake build of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${KV_FUZZ_SECONDS:-60}
out=build/fuzz
mkdir -p "$out/corpus" "$out/seeds"

# The fuzzer and the seed maker come from CMake, so the decoder's sources
# are the ones the programs build.
cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON >"$out/cmake.log"
cmake --build "$out/cmake" --target png_fuzzer make_seeds -j2 >>"$out/cmake.log"
cp "$out/cmake/bin/png_fuzzer" "$out/cmake/bin/make_seeds" "$out/"
"$out/make_seeds" "$out/seeds"
shopt -s nullglob
pictures=(saver/pictures/*.png)
if [ ${#pictures[@]} -gt 0 ]; then cp "${pictures[@]}" "$out/seeds/"; fi

set +e
# New inputs go to corpus/ (kept between runs); seeds/ is read only.
"$out/png_fuzzer" "$out/corpus" "$out/seeds" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/" >"$out/fuzz.log" 2>&1
status=$?
set -e
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz.log" | grep -o '[0-9]*$' || true)
if [ $status -ne 0 ]; then
  tail -n 60 "$out/fuzz.log"
  echo "fuzz: FAILED after ${runs:-?} executions (exit $status); log and reproducer in $out/"
  exit 1
fi
echo "fuzz: ${runs:-?} executions in ${seconds}s, no crash, no sanitizer report, no leak"
