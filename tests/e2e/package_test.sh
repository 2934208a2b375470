#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as the README builds it: `cmake --build BUILD --target package`, then
# unpacked with dpkg-deb -x into a scratch folder. It holds exactly the game in /usr/games, its
# synthesizer in /usr/lib/games/puffin-volley, its desktop entry, icons, AppStream metainfo, manual
# page, copyright and changelog; its control fields name the run-time libraries (FluidSynth's
# found through the synthesizer) and no soundfont; the manual lists every option of --help;
# every version in it is the project's. Leaves WORK/puffin-volley.deb and WORK/root for the
# lintian and real-window tests.
#   package_test.sh <cmake> <build dir> <work dir> <version>
set -uo pipefail
cmake=$1
build=$2
work=$3
version=$4
root="$work/root"
deb="$work/puffin-volley.deb"
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

arch=$(dpkg --print-architecture)
built="$build/puffin-volley_${version}_${arch}.deb"
rm -f "$built"
if ! "$cmake" --build "$build" --target package >"$work/package.log" 2>&1; then
  tail -n 30 "$work/package.log"
  echo "FAIL: the package target failed"
  exit 1
fi
[ -f "$built" ] || { echo "FAIL: no $built after the package target"; exit 1; }
cp "$built" "$deb"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb cannot unpack $built"; exit 1; }
echo "built and unpacked $(basename "$built") ($(stat -c %s "$deb") bytes)"

# ---- Exactly these files, nothing the build made by the way.
want_files=(
  usr/games/puffin-volley
  usr/lib/games/puffin-volley/synth.so
  usr/share/applications/puffin-volley.desktop
  usr/share/doc/puffin-volley/changelog.gz
  usr/share/doc/puffin-volley/copyright
  usr/share/man/man6/puffin-volley.6.gz
  usr/share/metainfo/org.puffinvolley.PuffinVolley.metainfo.xml
)
for side in 16 32 48 64 128 256; do
  want_files+=("usr/share/icons/hicolor/${side}x${side}/apps/puffin-volley.png")
done
got=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
want=$(printf '%s\n' "${want_files[@]}" | LC_ALL=C sort)
[ "$got" = "$want" ] || fail "the package holds other files than expected:
$(diff <(echo "$want") <(echo "$got"))"
[ -x "$root/usr/games/puffin-volley" ] || fail "the program is not executable"
missing_libs=$(ldd "$root/usr/games/puffin-volley" "$root/usr/lib/games/puffin-volley/synth.so" 2>&1 |
  grep 'not found')
[ -z "$missing_libs" ] || fail "the program needs libraries that are not here: $missing_libs"

# ---- No maintainer scripts and no conffiles: a removal leaves nothing of the package behind
# (dpkg keeps a removed package as "config-files" while it has either). Installed and removed
# by dpkg itself in a scratch root.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort)
[ "$control" = "$(printf 'control\nmd5sums')" ] ||
  fail "the control archive holds more than control and md5sums: $(echo "$control" | tr '\n' ' ')"
dpkg_root="$work/dpkg-root"
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
: >"$dpkg_root/var/lib/dpkg/status"
: >"$dpkg_root/var/lib/dpkg/available"
in_root() { dpkg --root="$dpkg_root" --log=/dev/null --force-not-root --force-depends "$@"; }
if ! in_root -i "$deb" >"$work/dpkg.log" 2>&1; then
  fail "dpkg cannot install the package: $(tail -n 5 "$work/dpkg.log")"
elif ! in_root -r puffin-volley >>"$work/dpkg.log" 2>&1; then
  fail "dpkg cannot remove the package: $(tail -n 5 "$work/dpkg.log")"
else
  state=$(dpkg-query --admindir="$dpkg_root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' \
    puffin-volley 2>/dev/null)
  [ -z "$state" ] || [ "${state:0:2}" = "un" ] ||
    fail "after its removal the package is still in state '$state'"
  left=$(cd "$dpkg_root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -type d)
  [ -z "$left" ] || fail "its removal leaves files behind: $left"
  # "format" is dpkg's own, in every database.
  left=$(find "$dpkg_root/var/lib/dpkg/info" -mindepth 1 -not -name format -printf '%f ')
  [ -z "$left" ] || fail "its removal leaves dpkg records behind: $left"
fi

# ---- --help says each thing once, and points only to what the package installs.
"$root/usr/games/puffin-volley" --help >"$work/help.txt" 2>&1
# Two options whose words share a run of six say one thing twice.
twice=$(awk '
  /^  -/ { block++; sub(/^  -[^ ]*( [^ ]+)?/, "") }
  /^ / && block {
    line = tolower($0); gsub(/[^a-z0-9 ]/, " ", line); n = split(line, w, " ")
    for (i = 1; i <= n; i++) words[block, ++count[block]] = w[i]
  }
  END {
    for (b = 1; b <= block; b++)
      for (i = 1; i + 5 <= count[b]; i++) {
        g = words[b, i]; for (j = 1; j < 6; j++) g = g " " words[b, i + j]
        if ((g in seen) && seen[g] != b) { print g; exit }
        seen[g] = b
      }
  }' "$work/help.txt")
[ -z "$twice" ] || fail "--help says \"$twice\" under two options"
if grep -q README "$work/help.txt" && ! ls "$root"/usr/share/doc/puffin-volley/README* >/dev/null 2>&1; then
  fail "--help points to a README the package does not install"
fi

# ---- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = puffin-volley ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
echo "Depends: $depends"
for need in 'libsdl2-2\.0-0( |,|$)' 'libfluidsynth[0-9]+( |,|$)'; do
  grep -qE "$need" <<<"$depends" || fail "Depends lacks /$need/"
done
# The tune's soundfont is built in.
! grep -qE 'soundfont' <<<"$depends" || fail "Depends names a soundfont package: $depends"

# ---- The desktop entry and the metainfo, by their own validators when installed.
metainfo="$root/usr/share/metainfo/org.puffinvolley.PuffinVolley.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli rejects the metainfo: $(cat "$work/appstream.log")"
else
  echo "appstreamcli is not installed; the metainfo's own checks ran"
fi
grep -qF '<launchable type="desktop-id">puffin-volley.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch the installed desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/puffin-volley.desktop" ||
    fail "desktop-file-validate rejects the entry"
fi

# ---- Every version in the package is the project's.
"$root/usr/games/puffin-volley" --version >"$work/version.txt" 2>&1
[ "$(cat "$work/version.txt")" = "puffin-volley $version" ] ||
  fail "--version prints '$(cat "$work/version.txt")'"
changelog_top=$(zcat "$root/usr/share/doc/puffin-volley/changelog.gz" | head -n1)
[[ $changelog_top == "puffin-volley ($version) "* ]] ||
  fail "the changelog starts with '$changelog_top', not version $version"
release=$(grep -m1 -o '<release version="[^"]*"' "$metainfo")
[ "$release" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is $release"

# ---- man puffin-volley: found by name, without warnings, listing every option of --help.
manual="$work/manual.txt"
MANPATH="$root/usr/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 \
  man --warnings puffin-volley 2>"$work/man-warnings.txt" | col -b >"$manual"
[ -s "$manual" ] || fail "man puffin-volley shows nothing: $(cat "$work/man-warnings.txt")"
[ -s "$work/man-warnings.txt" ] && fail "the manual has warnings: $(cat "$work/man-warnings.txt")"
grep -q "Puffin Volley $version" "$manual" || fail "the manual's header does not say version $version"
mapfile -t options < <("$root/usr/games/puffin-volley" --help | grep -oE '(^| )-(-[a-z][a-z-]*|[a-z])\b' |
  tr -d ' ' | sort -u)
[ "${#options[@]}" -ge 7 ] || fail "--help lists only ${#options[@]} options: ${options[*]}"
for option in "${options[@]}"; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$manual" || fail "the manual does not list $option"
done
echo "the manual lists ${#options[@]} options: ${options[*]}"

[ "$failures" -eq 0 ] || exit 1
echo "package: exactly the expected files, control fields, validated entries, the manual"
