# Sourced by ./run and ./test: installs the Debian packages the build needs, quietly, only when missing.
HORDE_PACKAGES=(
  cmake g++ make ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libbullet-dev librecast-dev libsqlite3-dev nlohmann-json3-dev
  libtweeny-dev libspdlog-dev libfmt-dev libcli11-dev
  libsdl2-dev libepoxy-dev libstb-dev libimgui-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri sox
  clang libclang-rt-14-dev
)

horde_install_deps() {
  local missing=()
  local status
  for p in "${HORDE_PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "installing: ${missing[*]}" >&2
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # ./run and ./test started together both get here on a fresh machine; only one apt-get holds the package
  # lock at a time, so the other waits for it (seconds) instead of failing at once.
  local wait_lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait_lock[@]}" update -qq >/dev/null || { echo "apt-get update failed" >&2; return 1; }
  $sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || { echo "apt-get install failed: ${missing[*]}" >&2; return 1; }
}
