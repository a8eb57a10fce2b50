#!/usr/bin/env bash
# The Debian package: built once from the build tree as `make deb` builds it, clean for lintian,
# its dependencies met by the system's packages; installed into a fresh root, where the
# installed programs run the installed demo; removed again without leaving anything behind.
# usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/lib.sh"

out="$scratch/package"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
arch=$(dpkg --print-architecture)
version=$("$build/quillon" --version | cut -d' ' -f2)
deb="$out/quillon_${version}_$arch.deb"
[[ -f $deb ]] || fail "no $deb: $(ls "$out")"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libfreetype6 libharfbuzz0b libasound2; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/quillon/copyright >"$scratch/copyright" ||
  fail "no copyright file"
grep -q '^License: bitstream-vera' "$scratch/copyright" || fail "the copyright file lacks the fonts' licence"

# lintian fails on errors; warnings and notes are printed for the reader of the log.
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

# Every dependency is a package the system has or can get (a simulation changes nothing).
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  fail "apt cannot install the package: $(cat "$scratch/apt.log")"

# --- a fresh root of its own: the package alone in it ----------------------------------------
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The libraries it links come from this system (checked above), so they are not looked for in
# the new root.
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  fail "dpkg -i: $(cat "$scratch/dpkg.log")"
[[ $(dpkg --root="$root" -s quillon | grep '^Status:') == "Status: install ok installed" ]] ||
  fail "the package is not installed"

[[ $("$root/usr/bin/quillon" --version) == "quillon $version" ]] || fail "quillon --version"
[[ $("$root/usr/bin/quillon-check" --version) == "quillon-check $version" ]] ||
  fail "quillon-check --version"
demo="$root/usr/share/quillon/examples/demo/demo.qlx"
(cd "$scratch" && "$root/usr/bin/quillon-check" "$demo" >"$scratch/check.txt" 2>&1) ||
  fail "quillon-check on the installed demo: $(cat "$scratch/check.txt")"
zcat "$root/usr/share/man/man6/quillon.6.gz" >"$scratch/quillon.6" || fail "no quillon(6)"
grep -q '^\.TH "quillon" "6"' "$scratch/quillon.6" || fail "quillon(6) is no manual page"
play_first_block "$root/usr/bin/quillon" "$demo"

# --- removed, nothing is left but dpkg's own records -----------------------------------------
dpkg --root="$root" --force-not-root --purge quillon >"$scratch/dpkg.log" 2>&1 ||
  fail "dpkg --purge: $(cat "$scratch/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path './var/lib/dpkg' \
  ! -path './var/lib/dpkg/*')
[[ -z $left ]] || fail "left behind after removal: $left"
dpkg --root="$root" -s quillon >/dev/null 2>&1 && fail "dpkg still knows the package"
echo "built, installed, played and removed $(basename "$deb") ($(stat -c %s "$deb") bytes)"
