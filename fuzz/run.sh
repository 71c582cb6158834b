#!/usr/bin/env bash
# A short bounded run of the content fuzz target, seeded from the shipped content (the target writes one seed
# per content file). Run by ctest; fails when the target is missing, has no seed, or finds anything.
# Usage: fuzz/run.sh FUZZ_BINARY CONTENT_DIR [SECONDS] [LIBFUZZER FLAGS...] (e.g. -jobs=2 -workers=2)
set -euo pipefail
binary=$(realpath -m "$1")
content=$(realpath -m "$2")
seconds=${3:-20}
if [[ ! -x "$binary" ]]; then
  echo "content fuzz: $binary is not built; ./test builds it (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
  exit 1
fi
keep="$(pwd)/content-fuzz-findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$work/findings"
cd "$work"
status=0
# The target writes the seeds and a dictionary of the content's words before libFuzzer reads them. Inputs keep
# the length of the file they came from (-len_control=0): a level cut short is only bad JSON.
HORDE_FUZZ_CONTENT="$content" HORDE_FUZZ_SEEDS="$work/seeds" HORDE_FUZZ_DICT="$work/dict" "$binary" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=65536 -len_control=0 \
  -dict="$work/dict" -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "${@:4}" "$work/corpus" "$work/seeds" 2>"$work/log" || status=$?
# With -jobs each worker writes its own log.
cat "$work"/fuzz-*.log >>"$work/log" 2>/dev/null || true
seeds=$(find "$work/seeds" -type f | wc -l)
grep -E 'note:|INFO: seed corpus|^Done|stat::number_of_executed_units' "$work/log" || true
if [[ $status -ne 0 ]]; then
  tail -n 60 "$work/log" >&2
  mkdir -p "$keep" && cp -r "$work/findings/." "$keep/"
  echo "content fuzz: found a fault (status $status); the input is kept in $keep" >&2
  exit 1
fi
if [[ $seeds -eq 0 ]]; then
  echo "content fuzz: no seed was written from $content" >&2
  exit 1
fi
echo "content fuzz: $seeds seeds from $content, $seconds s, nothing found"
