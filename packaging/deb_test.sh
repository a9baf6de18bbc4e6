#!/bin/sh
# Makes the Debian package from the build directory, unpacks it into a temporary folder and
# runs the program from there: its version, and a check of the examples it carries.
set -eu
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$build"
cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/quillory_"$version"_*.deb) || fail "no package in $tmp/out"
dpkg-deb -x "$deb" "$tmp/root"

out=$("$tmp/root/usr/bin/quillory" --version </dev/null) || fail "--version exit status $?"
[ "$out" = "quillory $version" ] || fail "--version printed '$out'"

for f in usr/share/man/man1/quillory.1.gz usr/share/doc/quillory/ssh.md \
         usr/share/doc/quillory/examples/QXDATA.DAT \
         usr/share/doc/quillory/examples/QXMSG.DAT usr/share/doc/quillory/examples/BULL01.TXT; do
    [ -s "$tmp/root/$f" ] || fail "$f missing from the package"
done
gzip -dc "$tmp/root/usr/share/man/man1/quillory.1.gz" | grep -q '^\.TH QUILLORY 1' ||
    fail "the manual page does not unpack"

# The examples as they come: every listed bulletin can be opened.
(cd "$tmp/root/usr/share/doc/quillory/examples" &&
    QUILLORY_TODAY=20261224 "$tmp/root/usr/bin/quillory" --check >"$tmp/check.txt") ||
    { cat "$tmp/check.txt"; fail "--check of the examples"; }
grep -q '14 listed' "$tmp/check.txt" || { cat "$tmp/check.txt"; fail "--check report"; }

[ "$(dpkg-deb -f "$deb" Package)" = quillory ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"
dpkg-deb -f "$deb" Depends | grep -q ncurses-base || fail "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Description | grep -q 'bulletin reader' || fail "Description field"
echo "ok: $(basename "$deb")"
