#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, when missing.
# Usage: scripts/install-deps.sh [--fuzz] [--screenshots] [--bench]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev clang-format
  qt6-base-dev libgl-dev
  qt6-svg-dev # saving plots as SVG drawings
  zlib1g-dev
  libdeflate-dev # a whole archive entry inflated in one call
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the package: its validators, the manual-page check, dpkg-shlibdeps for its dependencies
  desktop-file-utils appstream groff-base dpkg-dev
  # the window read through the real screen-reader bridge, and under a window manager
  xvfb openbox x11-utils dbus-daemon at-spi2-core python3-pyatspi
)
for option in "$@"; do
  case "$option" in
    --fuzz) ;; # clang and its fuzzer runtime are in the base list: the sanitizer build uses them
    --screenshots) packages+=(xvfb xauth imagemagick xdotool) ;;
    # timing the command line against unzip, profiling, the window under xvfb
    --bench) packages+=(hyperfine unzip valgrind xvfb xauth openbox libx11-dev libxtst-dev libxdamage-dev) ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
