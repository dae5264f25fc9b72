#!/usr/bin/env bash
# Checks a Debian package of Pelmoro without installing it: lintian reports no error and no
# warning, the package holds exactly the expected files, its control fields name the maintainer
# and the dependencies, and the programs unpacked with dpkg-deb -x run: pelmoro-calc answers and
# tells its version, pelmoro passes the smoke test of the real window under Xvfb.
#   usage: check.sh <package.deb> <facts file of its build tree (packaging/facts)>
set -euo pipefail
deb=$1
# version= and id=, written by the build from the program's identity.
version='' id=''
# shellcheck source=/dev/null
source "$2"
[ -n "$version" ] && [ -n "$id" ] || { echo "no version= or id= in $2" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# lintian: any error or warning fails; overrides would need a comment saying why.
status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reported errors or warnings (exit status $status)"

# The file list, exactly.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./|/|' | sort >"$work/files"
sort >"$work/expected" <<LIST
/usr/bin/pelmoro
/usr/bin/pelmoro-calc
/usr/share/applications/$id.desktop
/usr/share/doc/pelmoro/changelog.gz
/usr/share/doc/pelmoro/copyright
/usr/share/icons/hicolor/16x16/apps/$id.png
/usr/share/icons/hicolor/22x22/apps/$id.png
/usr/share/icons/hicolor/24x24/apps/$id.png
/usr/share/icons/hicolor/32x32/apps/$id.png
/usr/share/icons/hicolor/48x48/apps/$id.png
/usr/share/icons/hicolor/64x64/apps/$id.png
/usr/share/icons/hicolor/96x96/apps/$id.png
/usr/share/icons/hicolor/128x128/apps/$id.png
/usr/share/icons/hicolor/192x192/apps/$id.png
/usr/share/icons/hicolor/256x256/apps/$id.png
/usr/share/icons/hicolor/512x512/apps/$id.png
/usr/share/man/man1/pelmoro-calc.1.gz
/usr/share/man/man1/pelmoro.1.gz
/usr/share/metainfo/$id.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "the package does not hold exactly the expected files"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pelmoro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Maintainer)" = "Tomvar <tomvar@example.org>" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"
for library in libqt6widgets6 libjpeg62-turbo libstdc++6; do
    field Depends | grep -q "\\b$library\\b" || fail "Depends does not name $library: $(field Depends)"
done

dpkg-deb -x "$deb" "$work/root"
for program in pelmoro pelmoro-calc; do
    file -b "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
    ! readelf -d "$work/root/usr/bin/$program" | grep -E '\((RPATH|RUNPATH)\)' ||
        fail "$program has a run path"
done
grep -q '^License: Expat$' "$work/root/usr/share/doc/pelmoro/copyright" ||
    fail "the copyright file names no Expat (MIT) licence"
zcat "$work/root/usr/share/doc/pelmoro/changelog.gz" | head -n1 | grep -q "^pelmoro ($version) " ||
    fail "the changelog does not start with version $version"

calc="$work/root/usr/bin/pelmoro-calc"
[ "$("$calc" --version | head -n1)" = "pelmoro-calc (Pelmoro) $version" ] ||
    fail "pelmoro-calc --version says: $("$calc" --version | head -n1)"
answer=$(printf '\t1\t\t500\t5\t10000\t\t1\t\t\n' | "$calc")
[ "$answer" = "$(printf '0\t0\t0\t2\t7\t33\t0\t0\t0')" ] ||
    fail "the unpacked pelmoro-calc answered: $answer"

"$here/../app/smoke.sh" "$work/root/usr/bin/pelmoro" "$version"
echo "PASS: package $(basename "$deb") is lintian-clean, complete and runs unpacked"
