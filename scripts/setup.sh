#!/bin/sh
# Installs the Debian packages the build, the sample game and the tests need.
# Skips what is installed; runs apt-get update once before installing anything.
# Recommended packages are not pulled in, so everything needed is named here
# (libclang-rt-14-dev carries the fuzzer runtime that clang only recommends).
set -e
PACKAGES="cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev libogg-dev libtheora-dev \
fonts-dejavu-core fonts-dejavu-extra xvfb xauth libx11-dev clang libclang-rt-14-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "setup: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
