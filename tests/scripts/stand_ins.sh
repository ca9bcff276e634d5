# shellcheck shell=bash
# What the tests of the scripts share, sourced by each: a scratch folder $work removed at the end,
# a folder $stubs for the stand-ins to be the whole PATH, and the count of failed cases.
# haveTools TOOL...: the real tools that stay reachable from $stubs.
# fail MESSAGE: a failure of the case named $case_name.
# finish WHAT: the status of the test, and a line saying every case of WHAT passed.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/bin
mkdir -p "$stubs"
failures=0
case_name=

haveTools() {
  local tool
  for tool in "$@"; do
    ln -s "$(command -v "$tool")" "$stubs/$tool"
  done
}

fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

finish() {
  [[ $failures -eq 0 ]] || exit 1
  echo "$1: every case passed"
}
