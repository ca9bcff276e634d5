#!/usr/bin/env bash
# Builds the Debian package twice with scripts/package, from two copies of the sources in folders
# of different names and depths, into build folders of different names (the default one, and one
# outside the sources), under different umasks, time zones and locales, and leaves the
# two packages as one.deb and two.deb in the output folder for the tests that compare and check
# them. Both builds take the commit's time as SOURCE_DATE_EPOCH, as scripts/package does.
# Usage: package_twice.sh source-folder output-folder
set -uo pipefail
source=$1
out=$2
rm -rf "$out"
mkdir -p "$out"

command -v git >/dev/null || { echo "FAIL: git not found (scripts/install-deps installs it)"; exit 1; }
epoch=$(git -C "$source" log -1 --format=%ct) || { echo "FAIL: $source is not a git checkout"; exit 1; }
# The second build's zone is one far from UTC; without its file the C library would take UTC.
zone=Pacific/Kiritimati
[[ -f /usr/share/zoneinfo/$zone ]] ||
  { echo "FAIL: /usr/share/zoneinfo/$zone is missing (the package tzdata has it)"; exit 1; }
# The files of the working tree that git tracks or would track, as a fresh clone with the
# changes in hand would hold them.
copySources() {
  mkdir -p "$1"
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [[ -e $source/$file ]]; then printf '%s\0' "$file"; fi
    done | tar -C "$source" --null -T - -cf - | tar -C "$1" -xf -
}

# build NAME SOURCES BUILD-FOLDER UMASK TZ LOCALE; an empty BUILD-FOLDER is scripts/package's own.
build() {
  local name=$1 folder=$2 packageFolder=$3 mask=$4 zone=$5 locale=$6
  copySources "$folder" || { echo "FAIL: copying the sources to $folder"; return 1; }
  if ! (umask "$mask" && cd / && TZ=$zone LC_ALL=$locale SOURCE_DATE_EPOCH=$epoch \
    VEMRA_JOBS=${VEMRA_JOBS:-4} bash "$folder/scripts/package" ${packageFolder:+"$packageFolder"} \
    >"$out/$name.log" 2>&1); then
    cat "$out/$name.log"
    echo "FAIL: scripts/package in $folder"
    return 1
  fi
  cp "${packageFolder:-$folder/build/package}"/vemra_*.deb "$out/$name.deb"
}

build one "$out/one/vemra" "" 022 UTC C.UTF-8 &&
  build two "$out/second-copy/of/the/sources" "$out/elsewhere/package2" 077 "$zone" C ||
  exit 1
echo "package built twice: $out/one.deb $out/two.deb"
