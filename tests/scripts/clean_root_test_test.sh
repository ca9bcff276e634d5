#!/usr/bin/env bash
# scripts/clean-root-test where it cannot make a root: without root, without mmdebstrap, and with
# arguments it does not know. It says what is missing and fails, and never runs a step on the
# machine itself. Where it makes a root, Debian testing's is made without the Release files' date
# check, which a snapshot mirror would fail. Stand-ins for id, apt-get, mmdebstrap and chroot
# record what is called.
# Usage: clean_root_test_test.sh path/to/clean-root-test
set -uo pipefail
script=$1
# shellcheck source=stand_ins.sh source-path=SCRIPTDIR
source "$(dirname "$0")/stand_ins.sh"
haveTools env dirname realpath cat
cat >"$stubs/id" <<STUB
#!/bin/bash
echo "\$(<"$work/uid")"
STUB
# apt-get fails, as it would where mmdebstrap cannot be had; every call is recorded.
for tool in apt-get mmdebstrap chroot mount git; do
  cat >"$stubs/$tool.off" <<STUB
#!/bin/bash
echo "$tool \$*" >>"$work/calls"
exit 100
STUB
done
chmod +x "$stubs"/*

# run NAME UID CI MMDEBSTRAP(yes|no) [arguments...]: leaves the status in $status, standard error
# in $work/err and the stand-ins' calls in $work/calls.
run() {
  case_name=$1
  echo "$2" >"$work/uid"
  local ci=$3 mmdebstrap=$4
  shift 4
  : >"$work/calls"
  rm -f "$stubs/mmdebstrap" "$stubs/apt-get" "$stubs/chroot" "$stubs/mount" "$stubs/git"
  for tool in apt-get chroot mount git; do ln -s "$tool.off" "$stubs/$tool"; done
  [[ $mmdebstrap == yes ]] && ln -s mmdebstrap.off "$stubs/mmdebstrap"
  PATH=$stubs CI=$ci "$BASH" "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

nothingRan() {
  if grep -qE '^(mmdebstrap|chroot|mount|git) ' "$work/calls"; then
    fail "went on: $(cat "$work/calls")"
  fi
}

run "not root" 1000 true yes bookworm
[[ $status -ne 0 ]] || fail "status 0"
grep -q "needs root" "$work/err" || fail "does not say it needs root: $(cat "$work/err")"
nothingRan

run "no mmdebstrap, by hand" 0 "" no bookworm
[[ $status -ne 0 ]] || fail "status 0"
grep -q "mmdebstrap is not installed" "$work/err" || fail "not said: $(cat "$work/err")"
grep -q "apt-get install .*mmdebstrap" "$work/err" || fail "no install command: $(cat "$work/err")"
[[ ! -s $work/calls ]] || fail "called: $(cat "$work/calls")"

run "no mmdebstrap in CI, and none to be had" 0 true no trixie
[[ $status -ne 0 ]] || fail "status 0"
grep -q "^apt-get install .*mmdebstrap" "$work/calls" || fail "not installed: $(cat "$work/calls")"
nothingRan

for arguments in "" "sid" "bookworm lint" "bookworm demo tests" "--install" \
  "--install $work/no.deb trixie" "--install $script trixie demo"; do
  # shellcheck disable=SC2086 # each case is words
  run "arguments: $arguments" 0 true yes $arguments
  [[ $status -eq 2 ]] || fail "status $status: $(cat "$work/err")"
  [[ ! -s $work/calls ]] || fail "called: $(cat "$work/calls")"
done

# Where a root is made: a copy of the script, whose checkout and build folder are then $work, and
# a cache of roots there too. The stand-in mmdebstrap fails, which ends the run after its call.
mkdir -p "$work/copy/scripts"
cp "$script" "$work/copy/scripts/clean-root-test"
haveTools mkdir mktemp cp rm find flock tail grep readlink findmnt sleep umount nproc
for release in bookworm trixie forky; do
  case_name="the root of $release"
  echo 0 >"$work/uid"
  : >"$work/calls"
  rm -f "$stubs/mmdebstrap"
  ln -s mmdebstrap.off "$stubs/mmdebstrap"
  PATH=$stubs VEMRA_ROOT_CACHE=$work/cache "$BASH" "$work/copy/scripts/clean-root-test" \
    "$release" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status -ne 0 ]] || fail "status 0 with mmdebstrap failing"
  made=$(grep '^mmdebstrap ' "$work/calls")
  [[ $made == *" $release "* ]] || fail "no root of $release made: $(cat "$work/calls" "$work/err")"
  # Testing's Release files expire within days, and the mirror may be a snapshot past that date.
  validUntil='--aptopt=Acquire::Check-Valid-Until "false"'
  if [[ $release == forky && $made != *"$validUntil"* ]]; then
    fail "forky's root made with the Release files' dates checked: $made"
  elif [[ $release != forky && $made == *"$validUntil"* ]]; then
    fail "$release's root made without the Release files' dates checked: $made"
  fi
  grep -q "mmdebstrap failed" "$work/out" || fail "the failure not said: $(cat "$work/out")"
  rm -rf "$work/cache"
done

finish clean-root-test
