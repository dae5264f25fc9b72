#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands where.
#   usage: install.sh <build directory> <application id> <version> <release date>
set -euo pipefail
build=$1
id=$2
version=$3
date=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
expect_file() {
    if [ ! -f "$prefix/$1" ]; then
        echo "FAIL: $1 was not installed" >&2
        status=1
    fi
}
for program in pelmoro pelmoro-calc; do
    expect_file "bin/$program"
    [ -x "$prefix/bin/$program" ] || { echo "FAIL: bin/$program is not executable" >&2; status=1; }
done
expect_file "share/applications/$id.desktop"
expect_file "share/metainfo/$id.metainfo.xml"
# The icon at every size a desktop asks for.
for size in 16 22 24 32 48 64 96 128 192 256 512; do
    expect_file "share/icons/hicolor/${size}x$size/apps/$id.png"
done
expect_file "share/man/man1/pelmoro.1.gz"
expect_file "share/man/man1/pelmoro-calc.1.gz"
[ "$status" -eq 0 ] || exit 1

# The entry starts the installed program and names the installed icon.
grep -qx "Exec=pelmoro" "$prefix/share/applications/$id.desktop" || { echo "FAIL: Exec" >&2; exit 1; }
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || { echo "FAIL: Icon" >&2; exit 1; }
grep -q "<release version=\"$version\" date=\"$date\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    { echo "FAIL: the metainfo does not name release $version of $date" >&2; exit 1; }

# The installed command-line front end works on its own.
answer=$(printf '\t1\t\t500\t5\t10000\t\t1\t\t\n' | "$prefix/bin/pelmoro-calc")
[ "$answer" = "$(printf '0\t0\t0\t2\t7\t33\t0\t0\t0')" ] ||
    { echo "FAIL: installed pelmoro-calc answered: $answer" >&2; exit 1; }
echo "installed layout is complete"
