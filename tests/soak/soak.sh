#!/usr/bin/env bash
# Plays many levels in one process (the sanitizer build by default) and checks that nothing outlives its
# level: the run must end cleanly (no sanitizer report, no leak at exit), resident memory must stop growing
# once the pools are warm, a shorter run must end with exactly as many live engine objects, and the store
# must reopen afterwards holding one player level per win. The levels repeat in order (from the game scene's
# loop start after the first pass), and both runs end on the list's last level.
#   tests/soak/soak.sh [--short] [--levels N] [--bin PATH] [--tool PATH] [--content DIR] [--keep]
# The full form plays 300 levels; --short plays 75.
winnable_args=(--in-order)
source "$(dirname "$0")/common.sh"
levels=300
[[ $short -eq 1 ]] && levels=75
set -- "${extra[@]+"${extra[@]}"}"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --levels) levels="$2"; shift ;;
    *) echo "soak.sh: unknown flag $1" >&2; exit 2 ;;
  esac
  shift
done
list=$(find "$work/content/levels" -name '*.json' | wc -l)
# After the first pass the list comes back from its loop start: later passes are shorter.
loop_from=$(grep -o '"_loopFromLevelIndex": *[0-9]*' "$work/content/scenes/game.json" | head -n 1 | grep -o '[0-9]*$' || true)
loop_from=${loop_from:-0}
period=$((list - loop_from))
((period > 0)) || fail "the loop start $loop_from is not inside the list of $list levels"
passes=$(((levels - list) / period))
((passes >= 2)) || fail "--levels must be at least $((list + 2 * period)) (the first pass and two more)"
levels=$((list + passes * period))
half=$((list + passes / 2 * period))

# A small quarantine: freed memory is still checked for late use, but no longer fills the quarantine over
# the whole run, which would look like growth.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=4"

live_objects() {
  local n
  n=$(grep -o '"live_objects": *[0-9]*' "$1" | grep -o '[0-9]*$') || fail "$1 has no live_objects"
  echo "$n"
}

# Starts a run of $1 levels named $2 in the background; its pid in $pid.
start() {
  "$bin" --headless --seed 7 --autoplay --levels "$1" --content "$work/content" --prefs "$work/$2.sqlite3" \
    --log "$work/$2.log" --snapshot "$work/$2.json" >/dev/null 2>"$work/$2.stderr" &
  pid=$!
}
finish() {
  local status=0
  wait "$pid" || status=$?
  ((status == 0)) || fail "the $1 run ended with status $status: $(tail -n 5 "$work/$1.stderr")"
  local wins
  wins=$(grep -c "Analytics - LevelWin" "$work/$1.log" || true)
  ((wins == $2)) || fail "the $1 run logged $wins wins of $2 levels"
  local stored_level
  stored_level="$(stored "$work/$1.sqlite3" Level)"
  (($2 + 1 == stored_level)) || fail "the $1 run's store holds player level $stored_level after $2 wins"
}

start "$half" half
finish half "$half"

start "$levels" full
# Resident memory (kB) sampled with the number of levels won so far, so that the check below does not depend
# on how fast the machine runs.
samples=()
progress=()
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  if [[ -n "$rss" ]]; then
    samples+=("$rss")
    progress+=("$(grep -c "Analytics - LevelWin" "$work/full.log" 2>/dev/null || true)")
  fi
  sleep 0.02
done
finish full "$levels"

objects_half=$(live_objects "$work/half.json")
objects_full=$(live_objects "$work/full.json")
((objects_full == objects_half)) ||
  fail "$objects_half live objects after $half levels but $objects_full after $levels: levels leave objects behind"

# The peak while the second quarter of the levels was played (pools warm) against the peak of the last
# quarter.
peak() {
  local m=0 i
  for ((i = 0; i < ${#samples[@]}; ++i)); do
    ((progress[i] >= $1 && progress[i] < $2 && samples[i] > m)) && m=${samples[i]}
  done
  echo "$m"
}
warm=$(peak $((levels / 2)) $((3 * levels / 4)))
late=$(peak $((3 * levels / 4)) $((levels + 1)))
((warm > 0 && late > 0)) || fail "too few memory samples (${#samples[@]}) to judge; the run was too short"
# Allowed: 2 MB plus 3 % (allocator and page rounding).
allowed=$((warm + 2048 + warm * 3 / 100))
((late <= allowed)) ||
  fail "resident memory still grows: peak $warm kB in the second quarter of the levels, $late kB in the last"
echo "soak.sh: $levels levels; $objects_full live objects at the end as after $half;" \
  "resident memory $warm kB warm, $late kB at the end"
