#!/usr/bin/env bash
# `cmake --install` of a build folder puts the program, the compressed manual page, the README, the
# example appointment file, the copyright file, the compressed changelog and the example companion
# where a Debian system looks for them, and the installed program runs. The manual page, the
# README and the companion's comments name the folder of this install's documents, not the
# package's /usr/share/doc/vemra.
# Usage: install_tree_test.sh build-folder expected-version
set -uo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[[ -x $prefix/bin/vemra ]] || fail "bin/vemra is missing or not executable"
for file in share/man/man1/vemra.1.gz share/doc/vemra/README.md share/doc/vemra/app.txt \
  share/doc/vemra/copyright share/doc/vemra/changelog.gz; do
  [[ -s $prefix/$file ]] || fail "$file is missing or empty"
done
# The example companion: a POSIX shell script that can be run, without a finding of shellcheck.
companion=$prefix/share/doc/vemra/examples/ml
if [[ ! -f $companion ]]; then
  fail "share/doc/vemra/examples/ml is missing"
else
  [[ $(stat -c %a "$companion") == 755 ]] || fail "examples/ml has mode $(stat -c %a "$companion")"
  [[ $(head -n 1 "$companion") == "#!/bin/sh" ]] || fail "examples/ml does not start with #!/bin/sh"
  sh -n "$companion" || fail "examples/ml: sh -n finds a syntax error"
  if command -v shellcheck >/dev/null; then
    shellcheck --shell=sh "$companion" || fail "examples/ml: shellcheck has findings"
  else
    fail "shellcheck not found (scripts/install-deps installs it)"
  fi
fi
answer=$("$prefix/bin/vemra" --version 2>&1)
[[ $answer == "vemra $version" ]] || fail "installed vemra --version says: $answer"
zcat "$prefix/share/man/man1/vemra.1.gz" 2>/dev/null | grep -q "^\.TH VEMRA 1 .*vemra $version" ||
  fail "the manual page does not carry version $version"

# The prefix given to cmake --install, not the one configured, is where the documents are.
documents=$prefix/share/doc/vemra
for file in share/man/man1/vemra.1.gz share/doc/vemra/README.md share/doc/vemra/examples/ml; do
  text=$(zcat -f "$prefix/$file" 2>/dev/null)
  [[ $text == *"$documents/examples/ml"* ]] || fail "$file does not name $documents/examples/ml"
  if [[ $text == *"/usr/share/doc/vemra"* ]]; then
    fail "$file names /usr/share/doc/vemra: $(grep -m 1 /usr/share/doc/vemra <<<"$text")"
  fi
done

[[ $failures -eq 0 ]] && echo "install tree: every file in place"
exit $((failures != 0))
