#!/usr/bin/env bash
# Kills a long headless autoplay run with SIGKILL at random moments, again and again on one preference store.
# After every kill the store must open as it is (never moved aside as unreadable) and must hold every win the
# run had reported: the player level is flushed before the win is logged, and the log is written line by line.
# Random moments seldom land inside a save, so a second part kills a saving process inside each step of a
# save, one step per round (horde_soak_tool save-kills): before and after every call SQLite makes to the disk,
# onto a fresh store and onto a kept one.
#   tests/soak/kill.sh [--short] [--rounds N] [--save-rounds N] [--bin PATH] [--tool PATH] [--content DIR]
#                      [--keep]
# The full form runs 40 rounds of up to 3 s each and 1000 save rounds; --short runs 5 rounds of up to 1 s and
# one save round per step.
source "$(dirname "$0")/common.sh"
rounds=40
longest_ms=3000
save_rounds=1000
[[ $short -eq 1 ]] && { rounds=5; longest_ms=1000; save_rounds=0; }
set -- "${extra[@]+"${extra[@]}"}"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds="$2"; shift ;;
    --save-rounds) save_rounds="$2"; shift ;;
    *) echo "kill.sh: unknown flag $1" >&2; exit 2 ;;
  esac
  shift
done

prefs="$work/prefs.sqlite3"
level=1
total_wins=0
for ((r = 1; r <= rounds; ++r)); do
  log="$work/run$r.log"
  "$bin" --headless --seed "$r" --autoplay --levels 1000000 --content "$work/content" --prefs "$prefs" \
    --log "$log" >/dev/null 2>"$work/stderr$r.txt" &
  pid=$!
  delay_ms=$((200 + RANDOM % longest_ms))
  sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null || fail "round $r: the run ended by itself before the kill (see $work/stderr$r.txt)"
  wait "$pid" 2>/dev/null || true
  wins=$(grep -c "Analytics - LevelWin" "$log" || true)
  now="$(stored "$prefs" Level)"
  now="${now:-1}"
  if ((now < level + wins)); then
    fail "round $r: killed after $delay_ms ms with $wins wins logged, but the store holds player level $now" \
      "(at least $((level + wins)) was flushed)"
  fi
  level=$now
  total_wins=$((total_wins + wins))
done
((total_wins > 0)) || fail "no run lasted long enough to win a level; nothing was tested"
echo "kill.sh: $rounds kills, $total_wins wins, every flushed player level kept (now $level)"
"$tool" save-kills "$work/save-kills" "$save_rounds" || fail "a kill inside a save cost the store (above)"
