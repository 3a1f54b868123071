#!/usr/bin/env bash
# Runs every benchmark given, one after the other, to the end: one that fails
# or misses its goal does not keep the others from running. Fails when any did.
# The windows they open need no display: offscreen unless told otherwise.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
failed=()
for bench in "$@"; do
  echo "== $(basename "$bench")"
  if ! "$bench" --benchmark_counters_tabular=true; then
    failed+=("$(basename "$bench")")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== failed or missed a goal: ${failed[*]}"
  exit 1
fi
echo "== every benchmark ran to the end and met its goal"
