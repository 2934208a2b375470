#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, listing them, when any C++ file under src/, tests/, tools/ or bench/ is not formatted as
# .clang-format says (by clang-format 14, so every machine agrees), or when a C++ file or a
# script does not carry the licence line in its first two lines. To mend the formatting:
#   scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
if ! command -v "$format" >/dev/null 2>&1; then
  echo "$format is not installed (scripts/install-deps.sh test installs it)" >&2
  exit 1
fi
mapfile -t files < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "Not formatted with $format (scripts/check-format.sh --fix mends them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
unlicensed=()
while IFS= read -r file; do
  if ! head -n 2 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later'; then
    unlicensed+=("$file")
  fi
done < <(git ls-files '*.cpp' '*.h' '*.sh' '*.cmake' '*.js' '*.mjs' 'CMakeLists.txt' '*/CMakeLists.txt')
if [ ${#unlicensed[@]} -ne 0 ]; then
  echo "No SPDX-License-Identifier line at the top of:" >&2
  printf '  %s\n' "${unlicensed[@]}" >&2
  exit 1
fi
echo "${#files[@]} files formatted"
