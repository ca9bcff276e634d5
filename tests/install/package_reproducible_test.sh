#!/usr/bin/env bash
# The two packages that package_twice.sh built from one commit are the same bytes. When they are
# not, says which members and which files differ.
# Usage: package_reproducible_test.sh folder-with-one.deb-and-two.deb
set -uo pipefail
out=$1
for name in one two; do
  [[ -f $out/$name.deb ]] || { echo "FAIL: $out/$name.deb was not built"; exit 1; }
done
if cmp -s "$out/one.deb" "$out/two.deb"; then
  echo "reproducible: both builds gave $(sha256sum <"$out/one.deb" | cut -c1-16)..."
  exit 0
fi

echo "FAIL: the two builds of one commit differ"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in one two; do
  mkdir -p "$work/$name/tree"
  (cd "$work/$name" && ar x "$out/$name.deb")
  dpkg-deb -c "$out/$name.deb" >"$work/$name/listing"
  dpkg-deb -R "$out/$name.deb" "$work/$name/tree"
done
for member in "$work"/one/*; do
  name=${member##*/}
  [[ -f $member ]] && ! cmp -s "$member" "$work/two/$name" && echo "member $name differs"
done
diff "$work/one/listing" "$work/two/listing"
diff -rq "$work/one/tree" "$work/two/tree"
exit 1
