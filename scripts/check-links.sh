#!/usr/bin/env bash
# Fails, naming library and symbol, when a link line of src/CMakeLists.txt is not what the
# library's files use: every symbol a library of the project leaves undefined is defined by
# the library itself, by a library of the project it links directly (or through a header-only
# one), by an outside library it links directly or through others, or by the C and C++
# run-time; and every library of the project it links directly defines at least one of them.
# Reads the link graph the build writes. Usage: scripts/check-links.sh [BUILD_DIR]
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
build=${1:-build/sanitize}
graph=$build/link-graph.txt
if [ ! -f "$graph" ]; then
  echo "link check: $graph is missing; configure and build first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cxx=${CXX:-c++}

declare -A archive links
order=()
while read -r name file rest; do
  file=${file%:}
  archive[$name]=$file
  links[$name]=$rest
  order+=("$name")
done <"$graph"

# Global symbols an object file or archive defines, demangled, one a line.
defined_in_archive() {
  nm -C --defined-only "$1" | sed -n 's/^[0-9a-f]* [A-Zui] //p' | sort -u
}
# Those a shared library exports, without version suffixes.
defined_in_shared() {
  nm -D -C --defined-only "$1" | sed -n 's/^[0-9a-f]* [A-Zui] //p' | sed 's/@.*$//' | sort -u
}
undefined_in_archive() {
  nm -C --undefined-only "$1" | sed -n 's/^ *U //p' | sort -u
}

# An outside library as a file: a path as it is, a linker name ("GL") where the compiler finds
# "libGL.so" or "libGL.a".
outside_file() {
  case $1 in
  /*) echo "$1" ;;
  *)
    local candidate
    for candidate in "lib$1.so" "lib$1.a"; do
      local found
      found=$("$cxx" -print-file-name="$candidate")
      if [ "$found" != "$candidate" ]; then
        echo "$found"
        return
      fi
    done
    echo "link check: cannot find the outside library $1" >&2
    return 1
    ;;
  esac
}

# The symbols of an outside library, kept per file.
outside_symbols() {
  local key=${1//\//_}
  if [ ! -f "$work/outside$key" ]; then
    case $1 in
    *.a) defined_in_archive "$1" >"$work/outside$key" ;;
    *) defined_in_shared "$1" >"$work/outside$key" ;;
    esac
  fi
  cat "$work/outside$key"
}

# The run-time every program has: C, maths, C++, unwinding, the loader and the sanitizers,
# and the names the linker makes itself.
{
  for runtime in libc.so.6 libc_nonshared.a libm.so.6 libstdc++.so libgcc_s.so.1 \
    ld-linux-x86-64.so.2 libasan.so libubsan.so; do
    file=$("$cxx" -print-file-name="$runtime")
    case $file in
    "$runtime") ;;
    *.a) defined_in_archive "$file" ;;
    *) defined_in_shared "$file" ;;
    esac
  done
  printf '%s\n' _GLOBAL_OFFSET_TABLE_ __dso_handle _DYNAMIC
} | sort -u >"$work/runtime"

for name in "${order[@]}"; do
  if [ "${archive[$name]}" != - ]; then
    defined_in_archive "${archive[$name]}" >"$work/defined.$name"
  fi
done

# The libraries of the project a library links directly: header-only ones are looked through.
direct_libraries() {
  local item
  for item in ${links[$1]}; do
    if [ -n "${archive[$item]:-}" ]; then
      if [ "${archive[$item]}" = - ]; then
        direct_libraries "$item"
      else
        echo "$item"
      fi
    fi
  done
}

# The outside libraries a library links, directly or through others.
outside_libraries() {
  local item
  for item in ${links[$1]}; do
    if [ -n "${archive[$item]:-}" ]; then
      outside_libraries "$item"
    else
      outside_file "$item"
    fi
  done
}

# The first library of the project, in layer order, that defines the symbol.
defining_library() {
  local name
  for name in "${order[@]}"; do
    if [ -f "$work/defined.$name" ] && grep -Fxq -- "$1" "$work/defined.$name"; then
      echo "$name"
      return
    fi
  done
}

failures=0
for name in "${order[@]}"; do
  [ "${archive[$name]}" = - ] && continue
  undefined_in_archive "${archive[$name]}" >"$work/undefined"
  direct=$(direct_libraries "$name" | sort -u)
  {
    cat "$work/defined.$name" "$work/runtime"
    for library in $direct; do
      cat "$work/defined.$library"
    done
    for file in $(outside_libraries "$name" | sort -u); do
      outside_symbols "$file"
    done
  } | sort -u >"$work/available"
  while IFS= read -r symbol; do
    owner=$(defining_library "$symbol")
    if [ -n "$owner" ]; then
      echo "link check: $name uses $symbol of $owner, which it does not link" >&2
    else
      echo "link check: $name uses $symbol, which nothing it links defines" >&2
    fi
    failures=$((failures + 1))
  done < <(comm -23 "$work/undefined" "$work/available")
  for library in $direct; do
    if [ -z "$(comm -12 "$work/undefined" "$work/defined.$library" | head -n 1)" ]; then
      echo "link check: $name links $library and uses nothing of it" >&2
      failures=$((failures + 1))
    fi
  done
done
if [ "$failures" -gt 0 ]; then
  echo "link check failed: make the link lines of src/CMakeLists.txt say what is used" >&2
  exit 1
fi
