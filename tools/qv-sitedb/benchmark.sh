#!/usr/bin/env bash
# Loader benchmark: 5,000 records, each with all 33 fields and 60 categories,
# loaded through `qv-sitedb check` (the program's own loader, headless).
# Usage: tools/qv-sitedb/benchmark.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/qv-sitedb-gen" 5000 > "$work/bench.txt"
"$build/qv-sitedb" encode "$work/bench.txt" "$work/sites.enc"
ls -l "$work/sites.enc" | awk '{print "database size: " $5 " bytes"}'
for run in 1 2 3; do
  echo "--- run $run"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "process: wall %e s, max RSS %M KB" "$build/qv-sitedb" check "$work/sites.enc"
  else
    "$build/qv-sitedb" check "$work/sites.enc"
  fi
done
