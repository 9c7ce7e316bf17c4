# SPDX-License-Identifier: GPL-3.0-or-later
# What the e2e checks against golden files share, sourced: each sets
# `failed=1` on a difference.

# Compares a produced file with its golden one; keeps it as .actual if not.
compare() {
    local produced=$1 golden=$2
    rm -f "$golden.actual"
    if ! cmp -s "$produced" "$golden"; then
        cp "$produced" "$golden.actual"
        echo "differs from $golden; see $golden.actual"
        diff -a "$golden" "$golden.actual" | head -40
        failed=1
    fi
}

expect_status() {
    local what=$1 status=$2 expected=$3
    if [ "$status" != "$expected" ]; then
        echo "$what: exit status $status, expected $expected"
        failed=1
    fi
}
