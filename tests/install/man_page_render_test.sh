#!/usr/bin/env bash
# The manual page, rendered at 80 columns as `man` shows it, sets every item of a tagged list
# (.TP) with its tag on a line of its own: a tag narrower than the item indent shares its line
# only with the start of the item's text at that indent, a wider tag stands alone with the text
# on the lines below. A tag line that holds the item's text too (the text written on the tag's
# input line) reads as one run-on line; groff and mandoc accept it without a word, so this test
# looks at the rendered page itself. It also looks for lines wider than the page.
# Usage: man_page_render_test.sh path/to/vemra.1
set -uo pipefail
page=$1
command -v groff >/dev/null || { echo "FAIL: groff not found (scripts/install-deps installs it)"; exit 1; }

# Plain text, no bold or underline, at the width `MANWIDTH=80 man` uses.
rendered=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -rLL=80n -P-cbou "$page" 2>&1) || {
  echo "FAIL: groff could not render $page"
  exit 1
}
items=$(grep -c '^\.TP' "$page")

# A section's text stands at the formatter's base inset (7 columns up to groff 1.23, 5 from
# groff 1.24 on), read here from the line under NAME, and an item's text 7 columns further in
# (the default .TP indent of either). An item's first line is at the base inset, right after a
# blank line or a heading, and is followed by its text at the item indent (a wide tag) or holds
# that text from there on (a narrow one). A tag is a term, not a sentence: one wider than half
# of the columns of text is an item whose text was run into its tag.
base=$(awk 'previous == "NAME" { match($0, /^ */); print RLENGTH; exit } { previous = $0 }' \
  <<<"$rendered")
[[ $base =~ ^[1-9][0-9]*$ ]] || { echo "FAIL: no text under NAME in the rendered page"; exit 1; }
report=$(awk -v items="$items" -v base="$base" '
  function blanks(count,   text) { text = ""; while (count-- > 0) text = text " "; return text }
  { line[NR] = $0 }
  END {
    found = 0; bad = 0
    at_base = "^" blanks(base) "[^ ]"
    at_item = "^" blanks(base + 7) "[^ ]"
    widest = int((80 - base) / 2)
    for (n = 1; n <= NR; n++) {
      if (line[n] !~ at_base) continue
      if (n > 1 && line[n - 1] != "" && line[n - 1] !~ /^(   )?[^ ]/) continue
      text = substr(line[n], base + 1)
      next_line = (n < NR) ? line[n + 1] : ""
      next_is_item_text = (next_line ~ at_item)
      narrow = match(text, /^[^ ]+( [^ ]+)* +/) && RLENGTH == 7 && substr(text, 8, 1) != " "
      if (narrow && (next_line == "" || next_is_item_text)) {
        tag = substr(text, 1, 7); sub(/ +$/, "", tag)
      } else if (next_is_item_text) {
        tag = text
      } else {
        continue
      }
      found++
      if (length(tag) > widest) {
        bad++
        printf "FAIL: the item text runs into its tag:\n%s\n%s\n", line[n], next_line
      }
    }
    if (found != items)
      printf "FAIL: the page has %d tagged items, %d were found in the rendered page\n", items, found
    exit (bad > 0 || found != items)
  }' <<<"$rendered")
status=$?
[[ -n $report ]] && echo "$report"
[[ $status -eq 0 ]] && echo "manual page: all $items item tags on lines of their own"

# No line is wider than the 80 columns the page is set for, examples included (groff sets them
# as written): a wider one wraps on the reader's screen. Counted in characters, not bytes.
wide=$(export LC_ALL=C.UTF-8
  while IFS= read -r line; do
    if (( ${#line} > 80 )); then printf 'FAIL: a line of %d columns:\n%s\n' "${#line}" "$line"; fi
  done <<<"$rendered")
if [[ -n $wide ]]; then
  echo "$wide"
  status=1
else
  echo "manual page: every line within 80 columns"
fi
exit $status
