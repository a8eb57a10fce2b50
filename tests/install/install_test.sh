#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: every file in its place and nothing else, the
# desktop files valid, the manual pages clean, .qlx files known as quillon stories that the
# desktop entry opens, and the installed programs running the installed demo, with nothing of
# the build or source tree named in what was installed.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
source "$(dirname "$0")/lib.sh"

app=org.quillon.Quillon
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$scratch/install.log")"

# --- every file in its place ---------------------------------------------------------------
expected=(
  bin/quillon bin/quillon-check
  share/man/man6/quillon.6.gz share/man/man1/quillon-check.1.gz
  "share/applications/$app.desktop" "share/mime/packages/$app.xml"
  "share/metainfo/$app.metainfo.xml" "share/icons/hicolor/scalable/apps/$app.svg"
  share/doc/quillon/copyright share/doc/quillon/changelog.gz share/doc/quillon/README.md
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x$size/apps/$app.png")
done
# The examples as they are in the source tree, without what a run left there.
while IFS= read -r file; do
  expected+=("share/quillon/examples/$file")
done < <(cd "$source_dir/examples" && find . -type f ! -path '*.saves/*' ! -name '*.usr' \
  ! -name .gitignore -printf '%P\n')
# The caches the install brings up to date, which only a package leaves to the system.
expected+=(share/applications/mimeinfo.cache)
while IFS= read -r file; do expected+=("$file"); done < <(cd "$prefix" && find share/mime -type f \
  ! -path 'share/mime/packages/*' -printf '%p\n')
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "installed files differ from the expected list (< expected, > installed)"
[[ -x "$prefix/bin/quillon" && -x "$prefix/bin/quillon-check" ]] || fail "programs not executable"
for size in 16 256; do
  [[ $(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/$app.png") == "${size}x$size" ]] ||
    fail "the ${size}x$size icon has another size"
done

# --- nothing refers to the build or the source tree -----------------------------------------
if grep -rlF -e "$(realpath "$build")" -e "$(realpath "$source_dir")" "$prefix/share"; then
  fail "installed files name the build or source tree"
fi

# --- validators ------------------------------------------------------------------------------
desktop-file-validate "$prefix/share/applications/$app.desktop" >"$scratch/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
[[ ! -s "$scratch/desktop.log" ]] || fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >"$scratch/as.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/as.log")"
grep -qF "$prefix/share/quillon/examples/demo/demo.qlx" "$prefix/share/applications/$app.desktop" ||
  fail "the demo action does not name the installed demo"
for page in man6/quillon.6 man1/quillon-check.1; do
  zcat "$prefix/share/man/$page.gz" | groff -ww -z -man 2>"$scratch/groff.log" ||
    fail "groff on $page: $(cat "$scratch/groff.log")"
  [[ ! -s "$scratch/groff.log" ]] || fail "groff warns on $page: $(cat "$scratch/groff.log")"
  MANWIDTH=80 man --warnings=w -l "$prefix/share/man/$page.gz" >"$scratch/man.txt" 2>"$scratch/man.log"
  [[ ! -s "$scratch/man.log" ]] || fail "man warns on $page: $(cat "$scratch/man.log")"
  grep -q 'EXIT STATUS' "$scratch/man.txt" || fail "$page renders without its EXIT STATUS"
done

# --- the desktop knows .qlx files and opens them with quillon --------------------------------
type=$(in_desktop "$prefix/share" xdg-mime query filetype "$source_dir/examples/demo/demo.qlx")
[[ $type == application/x-quillon-story ]] || fail "xdg-mime filetype: $type"
handler=$(in_desktop "$prefix/share" xdg-mime query default application/x-quillon-story)
[[ $handler == "$app.desktop" ]] || fail "xdg-mime default: '$handler'"

# --- the installed programs run the installed demo -------------------------------------------
[[ $("$prefix/bin/quillon" --version) =~ ^quillon\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "quillon --version"
demo="$prefix/share/quillon/examples/demo/demo.qlx"
(cd "$scratch" && "$prefix/bin/quillon-check" "$demo" >"$scratch/check.txt" 2>&1) ||
  fail "quillon-check on the installed demo: $(cat "$scratch/check.txt")"
play_first_block "$prefix/bin/quillon" "$demo"
echo "installed and played from $prefix"
