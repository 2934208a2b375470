#!/usr/bin/env bash
# Runs every generator of resources/, docs/ and the desktop icons from a build folder (default
# build/release).
# The output is committed; running this again reproduces the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target make_palette pv_make_glyphs make_sprites make_scenery make_sounds \
  make_tune make_soundfont contact_sheet make_icons puffin-volley-headless
tools="$build/tools"
"$tools/make_palette/make_palette" resources/bitmap/133.bmp
"$tools/make_glyphs/pv_make_glyphs" resources
"$tools/make_sprites/make_sprites" resources
"$tools/make_scenery/make_scenery" resources/bitmap
"$tools/make_sounds/make_sounds" resources/sound
"$tools/make_tune/make_tune" tools/make_tune/bgm.score resources/music/bgm.mids
"$tools/make_soundfont/make_soundfont" /usr/share/sounds/sf3/MuseScore_General_Lite.sf3 \
  resources/music/bgm.mids resources/music/tune.sf3
"$tools/contact_sheet/contact_sheet" resources docs/contact-sheet.png
"$tools/make_icons/make_icons" desktop/icons
# Pictures of the game itself, as the headless runner plays it: the court at a serve and a rally
# of the demonstration, the intro and the title with its menu, and that title in English.
shots=$(mktemp -d)
runner="$tools/headless/puffin-volley-headless"
"$runner" --frames 212 --png "$shots" --png-frames 120,212 >/dev/null
"$runner" --from-start --frames 250 --png "$shots" --png-frames 60,250 >/dev/null
mkdir "$shots/en"
"$runner" --from-start --lang en --frames 250 --png "$shots/en" --png-frames 250 >/dev/null
cp "$shots/frame-000120.png" docs/court.png
cp "$shots/frame-000212.png" docs/match-rally.png
cp "$shots/frame-000060.png" docs/title-intro.png
cp "$shots/frame-000250.png" docs/title-menu.png
cp "$shots/en/frame-000250.png" docs/title-menu-en.png
rm -r "$shots"
git status --short resources docs desktop
