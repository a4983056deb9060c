#!/usr/bin/env bash
# The submission engine under ThreadSanitizer: builds core and its tests with
# -fsanitize=thread (no GUI), runs test_submit and test_net, then one run of
# engine_bench with 30 workers against the practice server, and fails on any
# test failure or any ThreadSanitizer report.
#
#   bench/run-tsan.sh [--sites N]        (engine_bench sites, default 300)
#
# Build directory: $QV_TSAN_BUILD_DIR, default build-tsan. Reports are kept
# in the directory printed at the end.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_TSAN_BUILD_DIR:-$ROOT/build-tsan}"
SITES=300
while [ $# -gt 0 ]; do
  case "$1" in
    --sites) SITES="$2"; shift 2 ;;
    *) echo "usage: $0 [--sites N]" >&2; exit 2 ;;
  esac
done

cmake -S "$ROOT" -B "$BUILD" -DQV_TSAN=ON -DQV_BUILD_GUI=OFF >/dev/null
TARGETS=(test_submit engine_bench qv-practice)
HELP="$(cmake --build "$BUILD" --target help)"
if grep -qw test_net <<<"$HELP"; then TARGETS+=(test_net qv-net); fi
cmake --build "$BUILD" -j"$(nproc)" --target "${TARGETS[@]}" >/dev/null

REPORTS="$(mktemp -d "${TMPDIR:-/tmp}/qv-tsan.XXXXXX")"
# No suppressions: every report counts. halt_on_error=0 lets a run show all of them.
BASE_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4"
failed=0

# Runs one program under TSan; its reports go to $REPORTS/<name>.<pid>.
run_tsan() {
  local name="$1"; shift
  local status=0
  TSAN_OPTIONS="$BASE_OPTIONS log_path=$REPORTS/$name" "$@" >"$REPORTS/$name.out" 2>&1 || status=$?
  local races
  races=$(cat "$REPORTS/$name".[0-9]* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
  printf '%-12s exit %-3s ThreadSanitizer reports: %s\n' "$name" "$status" "$races"
  if [ "$status" != 0 ] || [ "$races" != 0 ]; then failed=1; fi
}

run_tsan test_submit "$BUILD/tests/test_submit"
if [ -x "$BUILD/tests/test_net" ]; then run_tsan test_net "$BUILD/tests/test_net"; fi

# Thirty workers at once for a few hundred sites: the driver and the workers
# share slot records, wake signal and logs for real.
SERVER_OUT="$REPORTS/practice.out"
"$BUILD/qv-practice" --http-port 0 --smtp-port 0 --slow-ms 100 --log "$REPORTS/practice.log" >"$SERVER_OUT" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
PORT=""
for _ in $(seq 100); do
  PORT="$(head -n1 "$SERVER_OUT" 2>/dev/null | sed -n 's/^HTTP 127\.0\.0\.1:\([0-9]*\) .*/\1/p')"
  [ -n "$PORT" ] && break
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "qv-practice did not start" >&2
  failed=1
else
  run_tsan engine_bench "$BUILD/engine_bench" --base-url "http://127.0.0.1:$PORT/slow/" --sites "$SITES" \
    --delay-ms 100 --dir "$REPORTS/engine"
fi

echo "reports and outputs: $REPORTS"
if [ "$failed" = 0 ]; then echo "ThreadSanitizer: no data race, all tests passed"; else echo "ThreadSanitizer: FAILED"; fi
exit "$failed"
