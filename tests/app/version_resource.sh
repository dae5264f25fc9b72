#!/usr/bin/env bash
# Compiles the Windows version resource with the resource compiler at hand and checks the texts
# and numbers it carries, so the resource stays valid and fed by the generated version header
# even where no Windows build runs.
#   usage: version_resource.sh <windres> <app source dir> <generated include dir> <assets dir>
#                              <project version, major.minor.patch.tweak>
set -euo pipefail

windres=$1 source=$2 generated=$3 assets=$4 version=$5
IFS=. read -r major minor patch tweak <<<"$version"
if [ -z "$windres" ] || ! command -v "$windres" >/dev/null; then
    echo "SKIP: no resource compiler (windres or llvm-windres, from clang's llvm package)"
    exit 77
fi
workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The few Windows SDK constants the resource uses, for a compiler without the SDK headers.
mkdir "$workdir/sdk"
cat >"$workdir/sdk/winver.h" <<'H'
#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS__WINDOWS32 0x00000004L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L
H

"$windres" --preprocessor-arg=-nostdinc -I "$generated" -I "$assets" -I "$workdir/sdk" \
    "$source/pelmoro.rc" -O res -o "$workdir/pelmoro.res"

texts=$(strings -el "$workdir/pelmoro.res")
expect_after() {
    # The value follows its key as the next string.
    local got
    got=$(printf '%s\n' "$texts" | grep -A1 -x "$1" | sed -n 2p)
    [ "$got" = "$2" ] || fail "\"$1\" is \"$got\", expected \"$2\""
}
expect_after CompanyName "Tomvar Corporation"
expect_after FileDescription "Utility per www.example.org"
expect_after FileVersion "$version"
expect_after ProductVersion "1.0.0.0"
printf '%s\n' "$texts" | grep -qx 041004E4 || fail "no Italian, code page 1252 string table"
for empty in InternalName LegalCopyright LegalTrademarks OriginalFilename ProductName Comments; do
    printf '%s\n' "$texts" | grep -qx "$empty" || fail "no $empty entry"
done

hex=$(od -An -v -tx1 "$workdir/pelmoro.res" | tr -d ' \n')
# A 16-bit number as the little-endian bytes the resource holds.
le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
# Each version is two 32-bit words, major:minor then patch:tweak, the high half second.
binary=$(le16 "$minor")$(le16 "$major")$(le16 "$tweak")$(le16 "$patch")
# The fixed part: signature, structure version, file version and product version both the
# project's, the flags mask, a 32-bit Windows application.
case "$hex" in
*bd04effe00000100${binary}${binary}3f000000000000000400000001000000*) ;;
*) fail "the fixed part does not carry $version twice and a 32-bit Windows application" ;;
esac
# Translation: language 0x0410, code page 1252 (0x04E4).
case "$hex" in
*1004e404*) ;;
*) fail "no translation entry for Italian, code page 1252" ;;
esac
# The icon is in.
printf '%s\n' "$texts" | grep -qx IDI_ICON1 || fail "no icon"
echo "PASS: version resource compiled and checked"
