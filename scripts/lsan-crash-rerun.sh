#!/usr/bin/env bash
# Called in a build folder after ctest failed, with ctest's Testing/Temporary
# folder. If every failed test is a Qt Test binary whose test functions all
# passed ("Totals: N passed, 0 failed") and whose only fault is LeakSanitizer's
# own crash during its exit-time scan, runs those binaries once more through
# ctest and exits with that run's status. Any other failure exits 1 at once:
# a failed function, a leak report, a memory error, a timeout.
set -euo pipefail
logs="$1"
mapfile -t failed < <(cut -d: -f2- "$logs/LastTestsFailed.log")
[ "${#failed[@]}" -gt 0 ] || exit 1
mapfile -t crashed < <(awk '
  function finish() {
    if (name != "" && scanCrashed && allPassed && !otherFault) print name
  }
  /^[0-9]+\/[0-9]+ Testing: / {
    finish(); name = $3; scanCrashed = 0; allPassed = 0; otherFault = 0; next
  }
  /LeakSanitizer has encountered a fatal error/ { scanCrashed = 1 }
  /^Totals: [0-9]+ passed, 0 failed,/ { allPassed = 1 }
  /ERROR: (LeakSanitizer: detected memory leaks|AddressSanitizer)|runtime error:|^FAIL! / { otherFault = 1 }
  END { finish() }' "$logs/LastTest.log")
for test in "${failed[@]}"; do
  if ! printf '%s\n' "${crashed[@]}" | grep -qxF -- "$test"; then
    exit 1
  fi
done
pattern="^($(IFS='|'; echo "${failed[*]}"))\$"
echo "LeakSanitizer's exit-time scan crashed after every test function passed in:" \
  "${failed[*]}; running only these once more."
root="$(cd "$(dirname "$0")/.." && pwd)"
exec "$root/scripts/with-keyring.sh" ctest --output-on-failure -R "$pattern"
