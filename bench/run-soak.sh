#!/usr/bin/env bash
# The soak: one run of 5,000 sites on 30 slots against the practice server
# with a random mix of outcomes (success, 404, refused, slow, trickling,
# mail), then engine_soak's checks: one row per site, one error line and one
# failure-profile entry per failure, counts that add up, flat memory.
#
#   bench/run-soak.sh [--sites N] [--seed S]
#
# Build directory: $QV_BENCH_BUILD_DIR, default build-bench (release). Takes
# a few minutes; not part of the test suite.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_BENCH_BUILD_DIR:-$ROOT/build-bench}"
SITES=5000
SEED=1
while [ $# -gt 0 ]; do
  case "$1" in
    --sites) SITES="$2"; shift 2 ;;
    --seed) SEED="$2"; shift 2 ;;
    *) echo "usage: $0 [--sites N] [--seed S]" >&2; exit 2 ;;
  esac
done

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target engine_soak qv-practice >/dev/null

WORK="$(mktemp -d "${TMPDIR:-/tmp}/qv-soak.XXXXXX")"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

# Slow targets answer after 2 s, trickling ones send a byte every 10 ms.
"$BUILD/qv-practice" --http-port 0 --smtp-port 0 --slow-ms 2000 --trickle-ms 10 --log "$WORK/practice.log" \
  >"$WORK/practice.out" 2>&1 &
SERVER_PID=$!
PORTS=""
for _ in $(seq 100); do
  PORTS="$(head -n1 "$WORK/practice.out" 2>/dev/null | sed -n 's/^HTTP \(127\.0\.0\.1:[0-9]*\) SMTP \(127\.0\.0\.1:[0-9]*\).*/\1 \2/p')"
  [ -n "$PORTS" ] && break
  sleep 0.1
done
[ -n "$PORTS" ] || { echo "qv-practice did not start" >&2; cat "$WORK/practice.out" >&2; exit 1; }
read -r HTTP SMTP <<<"$PORTS"

status=0
"$BUILD/engine_soak" --http "$HTTP" --smtp "$SMTP" --sites "$SITES" --seed "$SEED" --dir "$WORK/run" || status=$?
echo "logs and the server's record: $WORK"
[ "$status" = 0 ] && echo "soak: passed" || echo "soak: FAILED"
exit "$status"
