#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built as `make package` builds it but from the
# release-strict tree BUILD_DIR (built there when it is not yet): its name, exactly the expected files (the web edition exactly
# when it has been built), dependencies from shlibdeps, no maintainer scripts,
# no lintian tag that the README does not explain, and an unpacked program
# that runs a lesson to the byte, among files that pass the install tree's
# checks.
#   debian_package.sh SOURCE_DIR BUILD_DIR VERSION EXPECTED_FILES
set -u
source_dir=$1
build=$2
version=$3
expected=$4
. "$(dirname "$0")/../support/scratch.sh"

web="$source_dir/build/web/quorvane.html"
[ -f "$web" ] || web=""
"$source_dir/packaging/build_deb.sh" --preset release-strict "$build" "${web:---no-web}" >"$work/build.log" 2>&1 ||
    fail "build: $(tail -30 "$work/build.log")"
status=0
"$source_dir/packaging/build_deb.sh" --preset release-strict "$build" "$work/none.html" >"$work/refused.log" 2>&1 ||
    status=$?
[ "$status" -eq 2 ] && grep -q "no web edition at $work/none.html" "$work/refused.log" ||
    fail "a package without its web edition was not refused: $(cat "$work/refused.log")"
deb="$build/quorvane_${version}_$(dpkg --print-architecture).deb"
[ "$(tail -1 "$work/build.log")" = "$deb" ] || fail "the package is $(tail -1 "$work/build.log"), not $deb"

cp "$expected" "$work/expected-in-usr"
[ -n "$web" ] && echo share/quorvane/quorvane.html >>"$work/expected-in-usr"
sed 's|^|usr/|' "$work/expected-in-usr" >"$work/expected"
dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents failed"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$work/contents" | LC_ALL=C sort >"$work/files"
LC_ALL=C sort "$work/expected" | diff -u - "$work/files" || fail "the package's files differ from the expected ones"
awk '$2 != "root/root" ||
     ($1 !~ /^d/ && $6 != "./usr/bin/quorvane" && $1 != "-rw-r--r--") ||
     ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
     ($6 == "./usr/bin/quorvane" && $1 != "-rwxr-xr-x")' "$work/contents" >"$work/odd"
[ -s "$work/odd" ] && fail "owners or modes: $(cat "$work/odd")"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libpng16-16 libssl3 libqrencode4; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort >"$work/control"
printf 'control\nmd5sums\n' | diff -u - "$work/control" || fail "the package has more than control and md5sums"

lintian --display-info "$deb" >"$work/lintian" 2>/dev/null
for tag in $(sed -n 's/^[EWIPX]: quorvane[^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian" | sort -u); do
    grep -q -- "^- \`$tag\`" "$source_dir/README.md" || fail "lintian tag $tag is not explained in the README: $(grep -m1 " $tag" "$work/lintian")"
done

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
"$(dirname "$0")/check_installed.sh" "$root/usr" "$work/expected-in-usr" /usr || exit 1
# The README lists each shared library the packaged program and its class
# server load, with its licence.
readme="$root/usr/share/doc/quorvane/README.md"
for library in $(readelf -d "$root/usr/bin/quorvane" "$root/usr/lib/quorvane/modules/quorvane-serve.so" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
    grep -q "^| .*\`$library\`.* | .* |\$" "$readme" || fail "the README's list of libraries lacks $library"
done
[ -n "$web" ] && { cmp -s "$web" "$root/usr/share/quorvane/quorvane.html" || fail "the web edition differs from $web"; }
[ "$("$root/usr/bin/quorvane" --version | head -1)" = "quorvane $version" ] || fail "--version: $("$root/usr/bin/quorvane" --version)"
"$source_dir/tests/e2e/run_script_test.sh" "$root/usr/bin/quorvane" "$source_dir/tests/e2e/typical_run" "$work/lesson" ||
    fail "the unpacked program does not run the lesson as the built one does"
echo PASS
