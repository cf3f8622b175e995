#!/usr/bin/env bash
# scripts/start builds what the program needs to run and nothing of the tests or benchmarks.
# Usage: start_builds_the_program_alone.sh <source dir> <build dir>
set -euo pipefail
source=$1 build=$2
line=$(grep -E '^"\$here/scripts/build"' "$source/scripts/start") || { echo "scripts/start does not call scripts/build"; exit 1; }
read -r -a words <<<"${line%%#*}"
targets=("${words[@]:1}")
[ ${#targets[@]} -gt 0 ] || { echo "scripts/start builds every target: $line"; exit 1; }
commands=$(ninja -C "$build" -t commands "${targets[@]}")
for program in src/app/lumora src/app/lumora-scan; do
  grep -qE -- "-o $program( |$)" <<<"$commands" || { echo "the start does not build $program"; exit 1; }
done
extra=$(grep -oE -- "-o (tests|bench)/[^ ]*" <<<"$commands" || true)
if [ -n "$extra" ]; then
  echo "the start builds tests or benchmarks:"; sed -n 1,3p <<<"$extra"; exit 1
fi
all=$(ninja -C "$build" -t commands | wc -l)
mine=$(wc -l <<<"$commands")
echo "the start runs $mine of $all build commands"
