#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for the given number of seconds
# (60 by default), starting from its seed corpus in fuzz/corpus/<target>.
# New inputs go to a scratch corpus in the build tree, never into the seeds;
# a crash leaves its input as crash-* in the build tree and fails the script.
# Usage: scripts/fuzz.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${2:-build-fuzz}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARN_FUZZ=ON -DTARN_SANITIZE=address -DTARN_BENCHMARKS=OFF >/dev/null
targets=(url_import checklist_text)
cmake --build "$dir" --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
    scratch="$dir/fuzz/corpus-$target"
    mkdir -p "$scratch"
    echo "fuzz: $target for $seconds s"
    (cd "$dir/fuzz" && "./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
        "corpus-$target" "$OLDPWD/fuzz/corpus/$target")
done
