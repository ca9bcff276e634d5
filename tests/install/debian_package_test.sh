#!/usr/bin/env bash
# `cpack -G DEB` of a build folder makes a package that holds the program, stripped as dh_strip
# strips, the compressed manual page and changelog, the copyright file and the documents under
# /usr, whose Depends name the package of every library the program links, and whose description
# lines fit in 80 columns.
# Usage: debian_package_test.sh build-folder expected-version
set -uo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
package=$(echo "$out"/vemra_*.deb)
[[ -f $package ]] || { echo "FAIL: no vemra_*.deb made"; ls "$out"; exit 1; }
tree=$out/tree
dpkg-deb -x "$package" "$tree"

[[ $(dpkg-deb -f "$package" Package) == vemra ]] || fail "package name"
[[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "version is not $version"

# Depends must follow what the program links: each library it names as needed, found through
# the loader, belongs to a package that Depends names, and Depends names no other package. dpkg
# may know the file under /lib or /usr/lib, by its link or by the file the link leads to.
owningPackage() {
  local file real
  real=$(realpath "$1")
  for file in "$1" "/usr$1" "${1#/usr}" "$real" "/usr$real" "${real#/usr}"; do
    dpkg-query -S "$file" 2>/dev/null | head -1 | cut -d: -f1 | grep . && return
  done
}
depends=$(dpkg-deb -f "$package" Depends)
declare -A found
while read -r library path; do
  found[$library]=$path
done < <(ldd "$tree/usr/bin/vemra" | awk '$2 == "=>" { print $1, $3 }')
owners=" "
for library in $(readelf -dW "$tree/usr/bin/vemra" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  owner=$(owningPackage "${found[$library]:-$library}")
  [[ -n $owner ]] || { fail "no package holds $library (${found[$library]:-not found})"; continue; }
  owners+="$owner "
  [[ ", $depends" == *", $owner "* ]] || fail "Depends does not name $owner, for $library: $depends"
done
for dependency in $(sed 's/ ([^)]*)//g; s/,/ /g' <<<"$depends"); do
  [[ $owners == *" $dependency "* ]] || fail "Depends names $dependency, which the program does not link"
done

while IFS= read -r line; do
  ((${#line} < 80)) || fail "description line of ${#line} columns: $line"
done < <(dpkg-deb -I "$package" control | sed -n '/^Description:/,/^[^ ]/p' | grep '^ ')

contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/vemra ./usr/share/man/man1/vemra.1.gz ./usr/share/doc/vemra/README.md \
  ./usr/share/doc/vemra/app.txt ./usr/share/doc/vemra/copyright ./usr/share/doc/vemra/changelog.gz \
  ./usr/share/doc/vemra/examples/ml; do
  grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
done
if grep -E '^d' <<<"$contents" | grep -vq '^drwxr-xr-x '; then
  fail "folders that are not 0755: $(grep -E '^d' <<<"$contents" | grep -v '^drwxr-xr-x ')"
fi

# gzip -n: no file name and a zero time in the header (bytes 3 and 4 to 7), so that compressing
# the same text again gives the same bytes.
for file in usr/share/man/man1/vemra.1.gz usr/share/doc/vemra/changelog.gz; do
  [[ -f $tree/$file ]] || continue
  gzip -t "$tree/$file" || fail "$file is not a sound gzip file"
  header=$(od -An -tx1 -j3 -N5 "$tree/$file" | tr -d ' \n')
  [[ $header == 0000000000 ]] || fail "$file has a name or a time in its gzip header ($header)"
done
if [[ -f $tree/usr/share/doc/vemra/changelog.gz ]]; then
  first=$(zcat "$tree/usr/share/doc/vemra/changelog.gz" | head -1)
  [[ $first == "vemra ($version) "* ]] || fail "the changelog's latest entry is not $version: $first"
fi
if [[ -f $tree/usr/share/doc/vemra/copyright ]]; then
  head -1 "$tree/usr/share/doc/vemra/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
fi

sections=$(readelf -SW "$tree/usr/bin/vemra" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p')
for section in .symtab .comment .note; do
  grep -qx -- "$section" <<<"$sections" && fail "the program still has its $section section"
done
answer=$("$tree/usr/bin/vemra" --version 2>&1)
[[ $answer == "vemra $version" ]] || fail "the packaged vemra --version says: $answer"

[[ $failures -eq 0 ]] && echo "debian package: $(basename "$package"), Depends: $depends"
exit $((failures != 0))
