#!/usr/bin/env bash
# Checksum::sha256 against `openssl dgst -sha256` on the same file, both from a warm
# page cache: throughput of each and whether the digests agree.
# Usage: bench/checksum-vs-openssl.sh [BUILD_DIR] [SIZE_MIB]
# BUILD_DIR must be configured with -DKESTU_BENCHMARKS=ON (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size_mib=${2:-512}
bench="$build/bench/install/checksum_bench"
if [ ! -x "$bench" ]; then
  echo "$bench is missing: cmake -S . -B $build -G Ninja -DKESTU_BENCHMARKS=ON && ninja -C $build checksum_bench" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/release.bin"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >"$file"
cat "$file" >/dev/null

echo "== Checksum::sha256, $size_mib MiB"
out=$(KESTU_BENCH_FILE="$file" "$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
echo "$out"

echo "== openssl dgst -sha256, $size_mib MiB (best of 3)"
best=""
for _ in 1 2 3; do
  start=$(date +%s%N)
  reference=$(openssl dgst -sha256 -r "$file" | cut -d' ' -f1)
  took=$(( $(date +%s%N) - start ))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
awk -v ns="$best" -v mib="$size_mib" 'BEGIN { printf "%.1f ms, %.1f MiB/s\n", ns / 1e6, mib / (ns / 1e9) }'

if grep -q "$reference" <<<"$out"; then
  echo "digests agree: $reference"
else
  echo "digests differ: openssl $reference" >&2
  exit 1
fi
