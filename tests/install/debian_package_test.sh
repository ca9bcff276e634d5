#!/usr/bin/env bash
# `cpack -G DEB` of a build folder makes a package that holds the program, the manual page and the
# documents under /usr, and whose Depends name the libraries the program links.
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

[[ $(dpkg-deb -f "$package" Package) == vemra ]] || fail "package name"
[[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "version is not $version"
depends=$(dpkg-deb -f "$package" Depends)
for library in libtinfo6 libasound2 libc6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends does not name $library: $depends"
done
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/vemra ./usr/share/man/man1/vemra.1 ./usr/share/doc/vemra/README.md \
  ./usr/share/doc/vemra/app.txt; do
  grep -q " $file\$" <<<"$contents" || fail "$file is not in the package"
done

[[ $failures -eq 0 ]] && echo "debian package: $(basename "$package"), Depends: $depends"
exit $((failures != 0))
