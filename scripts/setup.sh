#!/usr/bin/env bash
# Installs every build, test and benchmark dependency on a Debian 12 machine.
# Runs apt-get directly as root, through sudo otherwise. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins libgl-dev
    libblitz0-dev
    libboost-thread-dev
    libpng-dev libtiff-dev libjpeg-dev
    libgtest-dev libgmock-dev googletest
    libbenchmark-dev
    clang libclang-rt-dev
    ccache
    xvfb xauth xdotool
    imagemagick
    linux-perf valgrind
)

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
else
    SUDO=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all dependencies are installed"
    exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
