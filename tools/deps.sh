#!/bin/sh
# Installs the Debian packages that building and testing Quillory need, when they are missing.
set -e
packages="g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev dpkg-dev openssh-server"
[ -n "$QUILLORY_EXTRA_PACKAGES" ] && packages="$packages $QUILLORY_EXTRA_PACKAGES"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
