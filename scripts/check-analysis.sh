#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on any finding of the three static analysers, listing what they found:
#   clang-tidy 14  - the checks of .clang-tidy over the sources of src/, tools/, bench/ and the
#                    fuzzers, from the compile database of build/analysis (configured here with
#                    clang 14). The test programs are left to cppcheck: parsing GoogleTest
#                    doubles the run. Name one to have clang-tidy check it too;
#   cppcheck       - over src/, tools/, tests/ and bench/, suppressions in scripts/cppcheck.supp;
#   ShellCheck     - over every shell script of the repository.
# With FILE arguments only those files are checked: .cpp files by clang-tidy and cppcheck, .h
# files by cppcheck (clang-tidy sees a header through the sources that include it), shell
# scripts by shellcheck. PV_ANALYSIS_JOBS sets how many clang-tidy runs go at once (nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${PV_ANALYSIS_JOBS:-$(nproc)}

for tool in clang-tidy-14 run-clang-tidy-14 cppcheck shellcheck; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

is_shell_script() {
  case "$1" in
    *.sh) return 0 ;;
    *.cpp | *.h | *.txt | *.md | *.json | *.cmake) return 1 ;;
  esac
  head -n 1 "$1" 2>/dev/null | grep -qE '^#!.*\b(ba)?sh\b'
}

all_shell_scripts() {
  local file
  while IFS= read -r file; do
    if is_shell_script "$file"; then
      printf '%s\n' "$file"
    fi
  done < <(find . -path ./build -prune -o -path ./.git -prune -o -path '*/node_modules' -prune -o \
    -type f -print | sed 's|^\./||' | sort)
}

cpp_sources=()
cpp_files=()
shell_scripts=()
if [ $# -eq 0 ]; then
  cpp_files=(src tools tests bench)
  mapfile -t shell_scripts < <(all_shell_scripts)
else
  for file in "$@"; do
    if [ ! -f "$file" ]; then
      echo "no such file: $file" >&2
      exit 2
    fi
    case "$file" in
      *.cpp) cpp_sources+=("$(realpath "$file")") cpp_files+=("$file") ;;
      *.h) cpp_files+=("$file") ;;
      *) if is_shell_script "$file"; then shell_scripts+=("$file"); fi ;;
    esac
  done
fi

failed=()

# clang-tidy reads the compile commands of a clang build with every target the repository has,
# fuzzers and benchmarks included; the generated headers the sources include are built first.
if [ $# -eq 0 ] || [ ${#cpp_sources[@]} -gt 0 ]; then
  echo "--- clang-tidy"
  cmake -S . -B build/analysis -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DPV_FUZZ=ON -DPV_BENCH=ON -DPV_TESTS=ON -DPV_TOOLS=ON \
    >/dev/null
  mapfile -t generated < <(ninja -C build/analysis -t targets all |
    sed -n 's|^\(generated/[^:]*\.h\): .*|\1|p')
  if [ ${#generated[@]} -gt 0 ]; then
    ninja -C build/analysis "${generated[@]}" >/dev/null
  fi
  if [ $# -eq 0 ]; then
    pattern="^$root/(src|tools|bench|tests/fuzz)/"
  else
    pattern="^($(printf '%s|' "${cpp_sources[@]}" | sed 's/|$//; s/[.+]/\\&/g'))$"
  fi
  log=$(mktemp)
  status=0
  run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p build/analysis -j "$jobs" -quiet \
    "$pattern" >"$log" 2>&1 || status=$?
  # run-clang-tidy always asks for colour; the log keeps only the findings, in plain text.
  sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -vE '^(clang-tidy-14 |[0-9]+ warnings? generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy|$)' ||
    true
  rm -f "$log"
  if [ "$status" -ne 0 ]; then
    failed+=(clang-tidy)
  fi
fi

if [ ${#cpp_files[@]} -gt 0 ]; then
  echo "--- cppcheck"
  if ! cppcheck --quiet --std=c++20 --language=c++ --library=googletest \
    --enable=warning,performance,portability --inline-suppr \
    --suppressions-list=scripts/cppcheck.supp -I src -j "$jobs" --error-exitcode=1 \
    "${cpp_files[@]}"; then
    failed+=(cppcheck)
  fi
fi

if [ ${#shell_scripts[@]} -gt 0 ]; then
  echo "--- shellcheck"
  if ! shellcheck --external-sources "${shell_scripts[@]}"; then
    failed+=(shellcheck)
  fi
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings of: ${failed[*]}" >&2
  exit 1
fi
echo "no findings"
