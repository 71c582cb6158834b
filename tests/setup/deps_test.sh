#!/usr/bin/env bash
# Installing the missing packages while another apt-get holds the package lock: the install must wait for the
# lock, not fail at once. The fakes on PATH stand for a machine where one package is missing and the lock is
# held by a concurrent run: apt-get fails as the real one does unless it was told to wait.
set -euo pipefail
deps="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"

cat >"$dir/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
[[ "${*: -1}" == "missing-package" ]] && exit 1
echo -n "install ok installed"
FAKE
cat >"$dir/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
exec "$@"
FAKE
cat >"$dir/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$APT_CALLS"
for arg in "$@"; do
  [[ "$arg" == DPkg::Lock::Timeout=* && "${arg#*=}" -gt 0 ]] && exit 0
done
echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
exit 100
FAKE
chmod +x "$dir/bin/"*

fail() { echo "FAIL: $*" >&2; exit 1; }

export APT_CALLS="$dir/calls"
(
  export PATH="$dir/bin:$PATH"
  # shellcheck source=/dev/null
  source "$deps"
  HORDE_PACKAGES=(present-package missing-package)
  horde_install_deps
) 2>"$dir/err" || fail "the install gave up while another apt-get held the lock: $(cat "$dir/err")"

[[ -s "$APT_CALLS" ]] || fail "apt-get was never run for the missing package"
grep -q ' install .*missing-package' "$APT_CALLS" || fail "the missing package was not installed: $(cat "$APT_CALLS")"
grep -q 'present-package' "$APT_CALLS" && fail "a package already present was installed again"

# Nothing missing: apt-get is not run at all (the quick path of every later ./run and ./test).
: >"$APT_CALLS"
(
  export PATH="$dir/bin:$PATH"
  # shellcheck source=/dev/null
  source "$deps"
  HORDE_PACKAGES=(present-package)
  horde_install_deps
) || fail "nothing to install, yet the set-up failed"
[[ ! -s "$APT_CALLS" ]] || fail "apt-get ran with nothing missing: $(cat "$APT_CALLS")"
echo "ok"
