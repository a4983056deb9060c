#!/usr/bin/env bash
# Engine benchmark: one submission run of 1,000 GET targets on a loopback
# server that answers each request after 300 ms, 30 slots, against the ideal
# (sites / 30 x 0.3 s) and against curl fetching the same URLs 30 at a time;
# then the same run over https (the practice server's TLS side), whose wall
# time is compared with the http run of the same invocation.
#
#   bench/run-engine-bench.sh [--sites N] [--plain-curl]
#
# --plain-curl also times "curl --parallel --parallel-max 30" without
# --parallel-immediate (several minutes: see the note at that step).
# Build directory: $QV_BENCH_BUILD_DIR, default build-bench (release).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_BENCH_BUILD_DIR:-$ROOT/build-bench}"
SITES=1000
DELAY_MS=300
SLOTS=30
PLAIN_CURL=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sites) SITES="$2"; shift 2 ;;
    --plain-curl) PLAIN_CURL=1; shift ;;
    *) echo "usage: $0 [--sites N] [--plain-curl]" >&2; exit 2 ;;
  esac
done

command -v curl >/dev/null || { echo "curl is missing: run scripts/setup" >&2; exit 1; }

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" --target engine_bench qv-practice >/dev/null

WORK="$(mktemp -d "${TMPDIR:-/tmp}/qv-engine-bench.XXXXXX")"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# The practice server answers /slow/* after --slow-ms, one thread per connection.
"$BUILD/qv-practice" --http-port 0 --smtp-port 0 --https-port 0 --tls-dir "$WORK/tls" \
  --slow-ms "$DELAY_MS" --log "$WORK/practice.log" \
  >"$WORK/practice.out" 2>&1 &
SERVER_PID=$!
PORT=""
CA=""
for _ in $(seq 100); do
  PORT="$(head -n1 "$WORK/practice.out" 2>/dev/null | sed -n 's/^HTTP 127\.0\.0\.1:\([0-9]*\) .*/\1/p')"
  HTTPS_PORT="$(head -n1 "$WORK/practice.out" 2>/dev/null | sed -n 's/.* HTTPS 127\.0\.0\.1:\([0-9]*\).*/\1/p')"
  CA="$(sed -n 's/^CA certificate: //p' "$WORK/practice.out" 2>/dev/null)"
  [ -n "$PORT" ] && [ -n "$CA" ] && break
  sleep 0.1
done
[ -n "$PORT" ] && [ -n "$CA" ] || { echo "qv-practice did not start" >&2; cat "$WORK/practice.out" >&2; exit 1; }
BASE="http://127.0.0.1:$PORT/slow/"
echo "server: $BASE (answers after $DELAY_MS ms)"

echo "== engine: $SITES sites, ConnectionSpeed 256"
if ! "$BUILD/engine_bench" --base-url "$BASE" --sites "$SITES" --delay-ms "$DELAY_MS" --speed 256 \
  --dir "$WORK/engine" >"$WORK/engine.txt"; then
  cat "$WORK/engine.txt"
  echo "engine run did not submit every site: no measurement" >&2
  exit 1
fi
cat "$WORK/engine.txt"
value() { sed -n "s/^$1=//p" "$WORK/engine.txt"; }
ENGINE_S="$(value engine_wall_s)"
IDEAL_S="$(value ideal_s)"
RSS_MB="$(value peak_rss_mb)"

# The same run over https against the practice authority, in this invocation.
HTTPS_BASE="https://127.0.0.1:$HTTPS_PORT/slow/"
echo "== engine over https: $SITES sites, ConnectionSpeed 256 ($HTTPS_BASE)"
if ! "$BUILD/engine_bench" --base-url "$HTTPS_BASE" --sites "$SITES" --delay-ms "$DELAY_MS" --speed 256 \
  --extra-ca "$CA" --dir "$WORK/engine-https" >"$WORK/engine-https.txt"; then
  cat "$WORK/engine-https.txt"
  echo "https engine run did not submit every site: no measurement" >&2
  exit 1
fi
cat "$WORK/engine-https.txt"
HTTPS_S="$(sed -n "s/^engine_wall_s=//p" "$WORK/engine-https.txt")"
HTTPS_RSS_MB="$(sed -n "s/^peak_rss_mb=//p" "$WORK/engine-https.txt")"

# The same URLs the engine requested.
for ((i = 0; i < SITES; i++)); do
  printf 'url = "%sbench%04d"\noutput = "/dev/null"\n' "$BASE" "$i"
done >"$WORK/urls.cfg"

# Wall time of one curl run in seconds; every answer must be a 200.
time_curl() {
  local start end ok
  start=$(date +%s.%N)
  curl --silent --show-error "$@" -K "$WORK/urls.cfg" -w '%{http_code}\n' 2>"$WORK/curl.err" >"$WORK/curl.codes" || true
  end=$(date +%s.%N)
  ok=$(grep -c '^200$' "$WORK/curl.codes" || true)
  if [ "$ok" != "$SITES" ]; then
    echo "curl: only $ok of $SITES answers were 200" >&2
    cat "$WORK/curl.err" >&2
    exit 1
  fi
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

# curl 7.x in parallel mode holds each new transfer back until it knows
# whether an open connection can take it as a multiplexed stream; this
# server closes every connection after its answer, so without
# --parallel-immediate curl starts only a few transfers per 300 ms.
echo "== curl --parallel --parallel-immediate --parallel-max $SLOTS"
CURL_S="$(time_curl --parallel --parallel-immediate --parallel-max "$SLOTS")"
echo "curl_wall_s=$CURL_S"
if [ "$PLAIN_CURL" = 1 ]; then
  echo "== curl --parallel --parallel-max $SLOTS (no --parallel-immediate)"
  PLAIN_S="$(time_curl --parallel --parallel-max "$SLOTS")"
  echo "curl_plain_wall_s=$PLAIN_S"
fi

echo "== summary"
awk -v e="$ENGINE_S" -v i="$IDEAL_S" -v c="$CURL_S" -v m="$RSS_MB" -v p="${PLAIN_S:-}" \
  -v h="$HTTPS_S" -v hm="$HTTPS_RSS_MB" 'BEGIN {
  printf "engine wall time      %7.3f s\n", e
  printf "ideal                 %7.3f s\n", i
  printf "engine / ideal        %7.3f   (goal <= 1.10: %s)\n", e / i, (e / i <= 1.10 ? "met" : "MISSED")
  printf "curl wall time        %7.3f s   (curl / ideal %.3f)\n", c, c / i
  printf "engine / curl         %7.3f\n", e / c
  if (p != "") printf "plain curl wall time  %7.3f s   (engine / plain curl %.3f)\n", p, e / p
  printf "engine peak RSS       %7.1f MB  (goal < 64 MB: %s)\n", m, (m < 64 ? "met" : "MISSED")
  printf "https wall time       %7.3f s   (https / http %.3f, goal <= 1.05: %s)\n", h, h / e, (h / e <= 1.05 ? "met" : "MISSED")
  printf "https peak RSS        %7.1f MB  (goal < 64 MB: %s)\n", hm, (hm < 64 ? "met" : "MISSED")
}'
