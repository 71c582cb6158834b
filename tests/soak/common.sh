# Sourced by soak.sh and kill.sh: their shared flags and set-up (set winnable_args before, to pass flags to
# horde_soak_tool winnable).
#   --short            the quick form ctest runs
#   --bin PATH         the game binary (default: the sanitizer build's)
#   --tool PATH        horde_soak_tool (default: the sanitizer build's)
#   --content DIR      the shipped content to derive the winnable levels from (default: content/)
#   --keep             leave the work folder in place for a look afterwards
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
short=0
keep=0
bin="$root/build/asan/app/horde"
tool="$root/build/asan/tests/soak/horde_soak_tool"
content="$root/content"
extra=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --short) short=1 ;;
    --keep) keep=1 ;;
    --bin) bin="$2"; shift ;;
    --tool) tool="$2"; shift ;;
    --content) content="$2"; shift ;;
    *) extra+=("$1") ;;
  esac
  shift
done
for f in "$bin" "$tool"; do
  [[ -x "$f" ]] || { echo "$(basename "$0"): $f is missing; build the asan preset first" >&2; exit 2; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/horde-$(basename "$0" .sh)-XXXXXX")"
cleanup() {
  if [[ $keep -eq 1 ]]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
"$tool" winnable "$content" "$work/content" ${winnable_args[@]+"${winnable_args[@]}"}

fail() {
  echo "$(basename "$0"): FAIL: $*" >&2
  exit 1
}

# The integer stored under a key ("" when absent), failing when the store does not open as it is.
stored() {
  local line
  line="$("$tool" read "$1" "$2")" || fail "the preference store $1 does not open cleanly"
  echo "${line#*=}"
}
