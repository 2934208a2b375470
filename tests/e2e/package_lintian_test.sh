#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lintian's verdict on the package that package_test.sh built: every tag it reports is shown,
# and an error or a warning fails the test.
#   package_lintian_test.sh <work dir of package_test.sh>
set -uo pipefail
deb="$1/puffin-volley.deb"
[ -f "$deb" ] || { echo "FAIL: no $deb; package_test.sh makes it"; exit 1; }
if ! command -v lintian >/dev/null; then
  echo "SKIP: lintian is not installed"
  exit 77
fi
# Lintian warns when it runs as root, which CI does; that line is no verdict on the package.
lintian --display-info --pedantic --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)
rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: lintian reports errors or warnings (exit code $rc)"; exit 1; }
echo "lintian: no error, no warning"
