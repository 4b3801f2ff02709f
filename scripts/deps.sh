#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present. As root it installs what is
# missing; otherwise it prints the one apt-get line to run and stops.
set -euo pipefail
# The window: SDL2, the GL loader, single-header libraries for letters and PNGs, the font; the
# window tests draw off screen with Mesa's software GL (libgl1-mesa-dri); the tests of real X
# input run under a virtual X server (xvfb, xauth) with xdotool and xwininfo (x11-utils), and
# close the window as its close button would (a small Xlib tool, libx11-dev), check
# drawn pixels with imagemagick and measure the sound with sox.
packages=(cmake g++ make libbullet-dev libsqlite3-dev libcli11-dev libgtest-dev libgmock-dev
          libbenchmark-dev pkg-config libsdl2-dev sox libepoxy-dev libstb-dev fonts-dejavu-core
          libgl1-mesa-dri xvfb xauth xdotool x11-utils libx11-dev imagemagick
          dpkg-dev file)  # dpkg-dev, file: `make package` derives the library dependencies
# `deps.sh fuzz` adds what the fuzzers need (clang and its libFuzzer runtime); nothing else
# builds with them.
if [ "${1:-}" = fuzz ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
    echo "missing Debian packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
