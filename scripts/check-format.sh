#!/usr/bin/env bash
# Fails, naming the files, when clang-format (Debian 12's, with the checked-in .clang-format)
# would change a C++ file of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! clang-format --version | grep -q ' 14\.'; then
  echo "format check: needs clang-format 14 (Debian 12's), found: $(clang-format --version)" >&2
  exit 1
fi
report=$(find src tests bench fuzz tools -path '*/data' -prune -o \( -name '*.h' -o -name '*.cpp' \) \
  -print0 | xargs -0 -n 40 -P 4 clang-format --dry-run --Werror 2>&1) && exit 0
files=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -z "$files" ]; then
  echo "$report" >&2
else
  echo "$files" >&2
fi
echo "format check failed: run clang-format -i on the files above" >&2
exit 1
