#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, id, sudo and apt-get: which packages it
# finds missing, how it installs them as root and through sudo, and what it says without either.
# Usage: install_deps_test.sh path/to/install-deps
set -uo pipefail
script=$1
# shellcheck source=stand_ins.sh source-path=SCRIPTDIR
source "$(dirname "$0")/stand_ins.sh"
# The ordinary tools stay reachable; sudo, apt-get, dpkg-query and id are the stand-ins below.
haveTools env grep sed cat tr cut sort head tail dirname basename mktemp

# dpkg-query: every package is installed except those listed in $work/missing; base-files, asked
# for its version, has the one in $work/base-files.
cat >"$stubs/dpkg-query" <<STUB
#!/bin/bash
package=\${!#}
if [[ \$package == base-files && \$* == *Version* ]]; then
  cat "$work/base-files"
  exit 0
fi
while read -r name; do
  [[ \$name == "\$package" ]] && { echo not-installed; exit 0; }
done <"$work/missing"
echo installed
STUB
# id -u: the user id in $work/uid.
cat >"$stubs/id" <<STUB
#!/bin/bash
echo "\$(<"$work/uid")"
STUB
# apt-get: records each call with the DEBIAN_FRONTEND it sees.
cat >"$stubs/apt-get" <<STUB
#!/bin/bash
echo "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-} apt-get \$*" >>"$work/apt.log"
STUB
# sudo: like the real one, runs the command with an environment reset to little more than PATH.
cat >"$stubs/sudo.off" <<STUB
#!/bin/bash
exec /usr/bin/env -i PATH="\$PATH" "\$@"
STUB
chmod +x "$stubs"/*

# run NAME UID SUDO(yes|no) "MISSING PACKAGES" [options...]: runs the script, leaving its status
# in $status, its standard error in $work/err and the apt-get calls in $work/apt.log.
run() {
  case_name=$1 uid=$2 sudo=$3 missing=$4
  shift 4
  echo "${base_files:-12.4+deb12u5}" >"$work/base-files"
  echo "$uid" >"$work/uid"
  # shellcheck disable=SC2086 # the packages are words
  printf '%s\n' $missing >"$work/missing"
  rm -f "$work/apt.log" "$stubs/sudo"
  [[ $sudo == yes ]] && ln -s sudo.off "$stubs/sudo"
  touch "$work/apt.log"
  PATH=$stubs DEBIAN_FRONTEND='' "$BASH" "$script" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

run "nothing missing" 1000 no ""
[[ $status -eq 0 ]] || fail "status $status"
[[ ! -s $work/apt.log ]] || fail "apt-get was called: $(cat "$work/apt.log")"

run "missing, no root, no sudo" 1000 no "libvterm-dev mandoc"
[[ $status -ne 0 ]] || fail "status 0"
grep -q "libvterm-dev mandoc" "$work/err" || fail "missing packages not named: $(cat "$work/err")"
grep -q "apt-get install.* libvterm-dev mandoc" "$work/err" || fail "no install command: $(cat "$work/err")"
[[ ! -s $work/apt.log ]] || fail "apt-get was called: $(cat "$work/apt.log")"

run "missing, sudo" 1000 yes "libvterm-dev"
[[ $status -eq 0 ]] || fail "status $status: $(cat "$work/err")"
grep -q "^DEBIAN_FRONTEND=noninteractive apt-get update" "$work/apt.log" ||
  fail "no noninteractive update: $(cat "$work/apt.log")"
grep -q "^DEBIAN_FRONTEND=noninteractive apt-get install .*libvterm-dev" "$work/apt.log" ||
  fail "no noninteractive install: $(cat "$work/apt.log")"

run "missing, root" 0 no "cmake"
[[ $status -eq 0 ]] || fail "status $status: $(cat "$work/err")"
grep -q "^DEBIAN_FRONTEND=noninteractive apt-get install .*cmake" "$work/apt.log" ||
  fail "no noninteractive install: $(cat "$work/apt.log")"

run "option screenshot only when asked" 0 no "xvfb"
[[ ! -s $work/apt.log ]] || fail "installed without --screenshot: $(cat "$work/apt.log")"
run "option screenshot when asked" 0 no "xvfb" --screenshot
grep -q "apt-get install .*xvfb" "$work/apt.log" || fail "not installed: $(cat "$work/apt.log")"

run "option terminals only when asked" 0 no "kitty"
[[ ! -s $work/apt.log ]] || fail "installed without --terminals: $(cat "$work/apt.log")"
run "option terminals when asked" 0 no "kitty" --terminals
grep -q "apt-get install .*--no-install-recommends.* kitty" "$work/apt.log" ||
  fail "not installed without its recommends: $(cat "$work/apt.log")"

# The leap-second zones: in tzdata on Debian 12, in tzdata-legacy from Debian 13 on.
for release in 12.4+deb12u5 13.8+deb13u1 14; do
  base_files=$release
  run "tzdata-legacy on base-files $release" 0 no "tzdata-legacy"
  if [[ $release == 12* ]]; then
    [[ ! -s $work/apt.log ]] || fail "installed on Debian 12: $(cat "$work/apt.log")"
  else
    grep -q "apt-get install .*tzdata-legacy" "$work/apt.log" ||
      fail "not installed: $(cat "$work/apt.log")"
  fi
done
base_files=

run "unknown option" 0 no "" --nonsense
[[ $status -eq 2 ]] || fail "status $status"

finish install-deps
