#!/usr/bin/env bash
# The manual page passes groff's and mandoc's checks without a single message.
# Usage: man_page_lint.sh path/to/vemra.1
set -uo pipefail
page=$1
failures=0
for tool in groff mandoc; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (scripts/install-deps installs it)"; exit 1; }
done
check() {
  local output status
  output=$("$@" 2>&1)
  status=$?
  if [[ $status -ne 0 || -n $output ]]; then
    echo "FAIL: $* (status $status)"
    echo "$output"
    failures=$((failures + 1))
  fi
}
check groff -man -ww -z "$page"
check mandoc -Tlint "$page"
if grep -n '@[A-Z_]*@' "$page"; then
  echo "FAIL: a placeholder was not filled in"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "manual page: no messages"
exit $((failures != 0))
