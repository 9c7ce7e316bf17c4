#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks an installed tree under PREFIX: exactly the expected files, a desktop
# entry and a manual page that their checkers accept and that keep up with the
# program, and icons that are PNGs of their sizes, the scalable one drawn the
# same. The manual names the folders of INSTALLED_FOR, the prefix the files
# were installed for (by default PREFIX; a package's tree stands elsewhere).
#   check_installed.sh PREFIX EXPECTED_FILES [INSTALLED_FOR]
# Prints nothing and ends with 0 when all is well.
set -u
prefix=$1
expected=$2
installed_for=${3:-$1}
. "$(dirname "$0")/../support/scratch.sh"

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

manual="$prefix/share/man/man1/quorvane.1.gz"
for folder in "$installed_for/share/quorvane/quorvane.html" "$installed_for/share/doc/quorvane/" \
    "$installed_for/lib/quorvane/modules/quorvane-serve.so"; do
    zcat "$manual" | grep -qF "$folder" || fail "the manual page does not name $folder"
done
report=$(man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$report" ] || fail "man --warnings: $report"
page=$(MANWIDTH=200 man -l "$manual" 2>/dev/null)
# Each option of --help has an entry of its own in the manual page.
for option in $("$prefix/bin/quorvane" --help 2>/dev/null | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qE -- "^ {5}(-[a-z], )?$option( |\$)" <<<"$page" || fail "the manual page has no entry for $option"
done
grep -q "^QUORVANE $("$prefix/bin/quorvane" --version | head -1 | cut -d' ' -f2) " <<<"$page" ||
    fail "the manual page is not of version $("$prefix/bin/quorvane" --version)"

# The licence: the copyright file names it and points to its text, which is not
# copied.
copyright="$prefix/share/doc/quorvane/copyright"
head -1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in the machine-readable form"
grep -q "^License: GPL-3+$" "$copyright" || fail "the copyright file does not name GPL-3+"
grep -q "/usr/share/common-licenses/GPL-3" "$copyright" || fail "the copyright file does not point to the GPL's text"
find "$prefix" -type f -exec grep -l "TERMS AND CONDITIONS" {} + >"$work/copies"
[ -s "$work/copies" ] && fail "the GPL's text is copied into $(cat "$work/copies")"

icons="$prefix/share/icons/hicolor"
for size in 16 32 48 128 256; do
    got=$(identify -format '%m %w %h' "$icons/${size}x${size}/apps/quorvane.png" 2>&1) ||
        fail "${size}x${size} icon: $got"
    [ "$got" = "PNG $size $size" ] || fail "${size}x${size} icon is $got"
done
rsvg-convert -w 256 -h 256 "$icons/scalable/apps/quorvane.svg" -o "$work/svg.png" || fail "the SVG icon does not render"
differing=$(compare -metric AE "$work/svg.png" "$icons/256x256/apps/quorvane.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the SVG icon differs from the 256 pixel one in $differing pixels"

# The class server's unit, as an instance, naming the program of this tree.
unit="$prefix/lib/systemd/system/quorvane-serve@.service"
grep -qF "ExecStart=\"$installed_for/bin/quorvane\" serve " "$unit" || fail "the unit does not run $installed_for/bin/quorvane"
sed "s|^ExecStart=\"$installed_for/|ExecStart=\"$prefix/|" "$unit" >"$work/quorvane-serve@7b.service"
report=$(systemd-analyze verify --man=no "$work/quorvane-serve@7b.service" 2>&1) || fail "systemd-analyze verify: $report"
[ -z "$report" ] || fail "systemd-analyze verify: $report"
# Its sandbox: an exposure of 1.2 at most (tenths: 12).
systemd-analyze security --offline=yes --threshold=12 "$work/quorvane-serve@7b.service" >"$work/security" 2>&1 ||
    fail "the unit's exposure is over 1.2: $(tail -1 "$work/security")"

# The class server is a module of its own: the window's program loads none of
# its libraries, and the installed program finds the module and serves.
program="$prefix/bin/quorvane"
readelf -d "$program" | grep -E "NEEDED.*(libssl|libcrypto|libqrencode)" >"$work/server-libraries"
[ -s "$work/server-libraries" ] && fail "the program loads the class server's libraries: $(cat "$work/server-libraries")"
"$program" serve --port 0 --listen 127.0.0.1 "$work/class" >"$work/serve.out" 2>"$work/serve.err" &
server=$!
for _ in $(seq 300); do
    grep -q "^students: http://127.0.0.1:" "$work/serve.out" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$server" 2>/dev/null
wait "$server"
grep -q "^students: http://127.0.0.1:" "$work/serve.out" || fail "the installed class server did not start: $(cat "$work/serve.err")"
