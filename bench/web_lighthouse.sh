#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lighthouse (the version bench/lighthouse/package-lock.json pins) on the browser build, run on
# Debian's Chromium with its mobile defaults: prints the performance, accessibility and best
# practices scores, and keeps the full report beside the build.
#   bench/web_lighthouse.sh [WEB_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$(realpath "${1:-$root/build/web}")
tools=$root/bench/lighthouse
[ -x "$tools/node_modules/.bin/lighthouse" ] || (cd "$tools" && npm ci --no-audit --no-fund >/dev/null)
out=$(mktemp -d /tmp/pv-lighthouse.XXXXXX)
"$root/scripts/serve-web.sh" "$web/site" 0 >"$out/server" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$out"' EXIT
for _ in $(seq 50); do
  grep -q 'http://' "$out/server" && break
  sleep 0.1
done
# Chromium refuses its sandbox to root (playwright-core turns it off the same way).
sandbox=
[ "$(id -u)" != 0 ] || sandbox=--no-sandbox
url=$(grep -o 'http://[^ ]*' "$out/server")
CHROME_PATH=$(command -v chromium) "$tools/node_modules/.bin/lighthouse" "$url" --quiet \
  --only-categories=performance,accessibility,best-practices --output=json --output=html \
  --output-path="$out/report" \
  --chrome-flags="--headless=new --disable-gpu --no-first-run $sandbox"
mkdir -p "$web/bench"
cp "$out/report.report.html" "$out/report.report.json" "$web/bench/"
# shellcheck disable=SC2016  # node's own template strings
node -e '
const r = require(process.argv[1]);
for (const c of Object.values(r.categories)) console.log(`${c.title}: ${Math.round(c.score * 100)}`);
for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
  "cumulative-layout-shift", "speed-index"]) {
  const a = r.audits[id];
  if (a) console.log(`  ${a.title}: ${a.displayValue}`);
}
for (const c of Object.values(r.categories)) {
  for (const ref of c.auditRefs) {
    const a = r.audits[ref.id];
    if (ref.weight > 0 && a.score !== null && a.score < 0.9) console.log(`  below: ${c.title} / ${a.title} (${a.displayValue || a.score})`);
  }
}' "$web/bench/report.report.json"
echo "full report: $web/bench/report.report.html"
