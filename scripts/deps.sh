#!/usr/bin/env bash
# The one list of Debian packages the game and its tests need. Sourced by the
# build scripts: installs them when run as root, otherwise prints the command.
NIMBRELS_PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev clang-format python3
  libgtest-dev libgmock-dev
  liblua5.2-dev libbullet-dev libcal3d12-dev libexpat1-dev
  libsdl2-dev libepoxy-dev libfreetype-dev libsndfile1-dev libstb-dev libopenal-dev
  libgl1-mesa-dri libegl1 libgl1
  fonts-dejavu-core
)

nimbrels_install_deps() {
  local missing=()
  local p
  for p in "${NIMBRELS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || {
      echo "apt-get failed for: ${missing[*]}" >&2; return 1; }
  else
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y ${NIMBRELS_PACKAGES[*]}" >&2
    return 1
  fi
}
