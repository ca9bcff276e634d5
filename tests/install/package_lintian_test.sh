#!/usr/bin/env bash
# lintian, with its default profile and its informational tags too (-I: a spelling error in the
# program's strings is one), finds nothing to say about the package that scripts/package builds.
# Usage: package_lintian_test.sh path/to/vemra.deb
set -uo pipefail
package=$1
command -v lintian >/dev/null || { echo "FAIL: lintian not found (scripts/install-deps installs it)"; exit 1; }
[[ -f $package ]] || { echo "FAIL: $package was not built"; exit 1; }
# As root lintian warns about itself on standard error; that line is about the run, not the
# package.
output=$(lintian -I "$package" 2>&1)
status=$?
report=$(grep -vx 'running with root privileges is not recommended!' <<<"$output")
if [[ $status -ne 0 || -n $report ]]; then
  echo "FAIL: lintian (status $status):"
  echo "$report"
  exit 1
fi
echo "lintian: nothing to report on $(basename "$package")"
