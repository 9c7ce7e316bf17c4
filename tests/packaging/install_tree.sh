#!/usr/bin/env bash
# What `cmake --install` puts under a prefix: exactly the expected files, a
# desktop entry and a manual page that their checkers accept, and icons that
# are PNGs of their sizes, with the scalable one drawn the same.
#   install_tree.sh BUILD_DIR EXPECTED_FILES
set -u
build=$1
expected=$2
. "$(dirname "$0")/common.sh"

prefix="$work/a prefix/of its own"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
LC_ALL=C sort "$expected" | diff -u - "$work/files" || fail "the installed files differ from the expected ones"

desktop="$prefix/share/applications/quorvane.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
for language in de fr; do
    for key in GenericName Comment; do
        grep -q "^$key\[$language\]=." "$desktop" || fail "no $key[$language] in the desktop entry"
    done
done
grep -qx "Categories=Education;.*" "$desktop" || fail "the desktop entry is not in Education"

report=$(man --warnings -l "$prefix/share/man/man1/quorvane.1.gz" 2>&1 >/dev/null)
[ -z "$report" ] || fail "man --warnings: $report"
page=$(MANWIDTH=200 man -l "$prefix/share/man/man1/quorvane.1.gz" 2>/dev/null)
# Every option of --help is in the manual page.
for option in $("$prefix/bin/quorvane" --help 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the manual page does not describe $option"
done

icons="$prefix/share/icons/hicolor"
for size in 16 32 48 128 256; do
    got=$(identify -format '%m %w %h' "$icons/${size}x${size}/apps/quorvane.png" 2>&1) ||
        fail "${size}x${size} icon: $got"
    [ "$got" = "PNG $size $size" ] || fail "${size}x${size} icon is $got"
done
rsvg-convert -w 256 -h 256 "$icons/scalable/apps/quorvane.svg" -o "$work/svg.png" || fail "the SVG icon does not render"
differing=$(compare -metric AE "$work/svg.png" "$icons/256x256/apps/quorvane.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the SVG icon differs from the 256 pixel one in $differing pixels"
echo PASS
