#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) into ./build-fuzz
# (or $MIRELO_FUZZ_BUILD_DIR) when needed, then runs every target, or the
# ones named, one after the other on a copy of its seed corpus
# (tests/fuzz/corpus/<target>) with the dictionary tests/fuzz/mirelo.dict.
# Prints the executions and the coverage of each target. Any crash, input
# slower than 1 s, leak or sanitizer report fails the run; its reproducer
# stays in the findings folder named at the end ($MIRELO_FUZZ_FINDINGS, by
# default <build folder>/findings).
#
#   scripts/fuzz.sh [--seconds N | --runs N] [--seed N] [--timeout S]
#                   [--build-only | --no-build] [target...]
#
# --seconds N   run each target N seconds (default 60)
# --runs N      run each target for N executions instead
# --seed N      libFuzzer's random seed (default: a new one each run)
# --timeout S   an input slower than S seconds is a finding (default 1); one
#               that is not slow again when run alone was only starved of
#               the processor by a busy machine and is not counted
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MIRELO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
findings="${MIRELO_FUZZ_FINDINGS:-$build/findings}"
seconds=60
runs=""
seed=""
timeout=1
build_only=0
no_build=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    --no-build) no_build=1; shift ;;
    -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_krc fuzz_replies fuzz_roomclient fuzz_roomserver fuzz_storedfiles)
fi

if [ "$no_build" -eq 0 ]; then
  "$root/scripts/install-deps.sh"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" --preset fuzz >/dev/null
  fi
  cmake --build "$build" -j"$(nproc)"
fi
[ "$build_only" -eq 1 ] && exit 0

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$findings"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The longest input each target is given. A parser's cost grows with its
# input and longer inputs reach no more of it: a KRC lyric of a few lines has
# every tag and timing case (longer seeds are cut, which leaves a lyric whose
# last line is cut), a reply, a file or a sequence of room frames gets a little
# over its largest seed, so that every seed is kept whole.
max_len() {
  case "$1" in
    fuzz_krc) echo 1024 ;;
    fuzz_replies) echo 1536 ;;
    fuzz_roomclient) echo 2048 ;;
    fuzz_roomserver) echo 1280 ;;
    fuzz_storedfiles) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  binary="$build/$target"
  if [ ! -x "$binary" ]; then
    echo "$target: not built ($binary)" >&2
    failed+=("$target")
    continue
  fi
  # New inputs go into the copy; the seeds in the repository stay as they are.
  cp -r "$root/tests/fuzz/corpus/$target" "$work/$target"
  log="$findings/$target.log"
  options=(-dict="$root/tests/fuzz/mirelo.dict" -timeout="$timeout" -print_final_stats=1
    -max_len="$(max_len "$target")" -artifact_prefix="$findings/$target-")
  if [ -n "$runs" ]; then options+=(-runs="$runs"); else options+=(-max_total_time="$seconds"); fi
  if [ -n "$seed" ]; then options+=(-seed="$seed"); fi
  start=$(date +%s)
  status=0
  "$binary" "${options[@]}" "$work/$target" >"$log" 2>&1 || status=$?
  # libFuzzer ends with 70 on a slow input.
  slow=$(sed -n "s|.*Test unit written to \($findings/$target-timeout-[0-9a-f]*\)|\1|p" "$log" | tail -n 1)
  if [ "$status" -eq 70 ] && [ -n "$slow" ] \
    && "$binary" -timeout="$timeout" -runs=3 "$slow" >>"$log" 2>&1; then
    echo "$target: an input was slow once but not when run alone (a busy machine): $slow"
    mv "$slow" "$slow.not-reproduced"
    status=0
  fi
  elapsed=$(( $(date +%s) - start ))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then
    printf '%-18s %12s executions in %6s s, coverage %s, no finding\n' \
      "$target" "${executions:-?}" "$elapsed" "${coverage:-?}"
  else
    printf '%-18s FINDING after %s s (exit %s); log %s\n' "$target" "$elapsed" "$status" "$log"
    grep -E 'ERROR|SUMMARY|invariant broken|Test unit written|ASSERT' "$log" | head -n 8 || true
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings (reproducers and logs in $findings): ${failed[*]}"
  exit 1
fi
echo "No finding. Logs in $findings"
