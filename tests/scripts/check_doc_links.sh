#!/usr/bin/env bash
# Checks that every relative link of the README and the pages in docs/ resolves: the file or
# folder it names exists, and its #anchor names a heading of the page it leads to (the page
# itself for "#anchor" alone), as GitHub makes a heading's anchor: lower case, punctuation
# dropped, each blank a hyphen, "-1", "-2" ... after a repeated heading. Headings and links in
# code (fenced blocks, lines indented four blanks, `spans`) do not count. The checker first meets
# a small set of pages with known faults, so that a checker that finds nothing fails.
#
#   check_doc_links.sh SOURCE_FOLDER
set -uo pipefail
source_folder=$1
source "$(dirname "$0")/check_support.sh"

# Prints "<file>:<line>: <target>: <what is wrong>" for each link of the pages that does not
# resolve; the status is 1 when there is one.
broken_links() { # page...
    awk '
    function slug(text) {
        text = tolower(text)
        gsub(/[^a-z0-9_ \200-\377-]/, "", text)
        gsub(/ /, "-", text)
        return text
    }
    # The anchors of a page, read once: "page SUBSEP anchor" is set in anchors.
    function load(page,    line, fenced, seen, name, count) {
        if (page in loaded) return
        loaded[page] = 1
        fenced = 0
        while ((getline line < page) > 0) {
            if (line ~ /^ ? ? ?(```|~~~)/) { fenced = !fenced; continue }
            if (fenced || line !~ /^ ? ? ?#+( |$)/) continue
            sub(/^ *#+ */, "", line)
            sub(/ +#+ *$/, "", line)
            name = slug(line)
            count = seen[name]++
            anchors[page, count ? name "-" count : name] = 1
        }
        close(page)
    }
    function folder(path) {
        return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "."
    }
    function exists(path) {
        return system("test -e \"" path "\"") == 0
    }
    function report(what) {
        printf "%s:%d: %s: %s\n", FILENAME, FNR, target, what
        bad = 1
    }
    FNR == 1 { fenced = 0 }
    /^ ? ? ?(```|~~~)/ { fenced = !fenced; next }
    fenced || /^(    |\t)/ { next }
    {
        line = $0
        gsub(/`[^`]*`/, "", line)
        while (match(line, /\]\([^)]*\)/)) {
            target = substr(line, RSTART + 2, RLENGTH - 3)
            line = substr(line, RSTART + RLENGTH)
            sub(/ +".*"$/, "", target)
            if (target ~ /^[a-z]+:/) continue
            path = target
            anchor = ""
            if (index(target, "#")) {
                path = substr(target, 1, index(target, "#") - 1)
                anchor = substr(target, index(target, "#") + 1)
            }
            page = path == "" ? FILENAME : folder(FILENAME) "/" path
            if (!exists(page)) { report("no such file"); continue }
            if (anchor == "" || page !~ /\.md$/) continue
            load(page)
            if (!((page, anchor) in anchors)) report("no such heading")
        }
    }
    END { exit bad }
    ' "$@"
}

# The known faults: a page of each kind of link, and what the checker must say of each.
mkdir -p "$work/pages/docs"
cat >"$work/pages/README.md" <<'PAGE'
# The `first` page: links, anchors & more

## Twice
## Twice

```
## Not a heading
[in a fence](missing.md)
```

    [indented code](missing.md)

A `[code span](missing.md)`, [the guide](docs/guide.md), [its part](docs/guide.md#part-two),
[here](#the-first-page-links-anchors--more), [the second](#twice-1), [a site](https://example.org).
[no file](docs/missing.md) and [no part](docs/guide.md#part-three)
[a fenced heading](#not-a-heading) [a third](#twice-2) [a folder](docs)
PAGE
cat >"$work/pages/docs/guide.md" <<'PAGE'
# Guide

## Part two

Back to [the first page](../README.md#twice) and [its top](../README.md#the-first-page).
PAGE
(cd "$work/pages" && broken_links README.md docs/guide.md) >"$work/found"
expected="README.md:15: docs/missing.md: no such file
README.md:15: docs/guide.md#part-three: no such heading
README.md:16: #not-a-heading: no such heading
README.md:16: #twice-2: no such heading
docs/guide.md:5: ../README.md#the-first-page: no such heading"
[[ "$(cat "$work/found")" == "$expected" ]] ||
    fail "the known faults: found"$'\n'"$(cat "$work/found")"$'\n'"expected"$'\n'"$expected"

# The repository's pages.
cd "$source_folder" || exit 1
broken_links README.md docs/*.md >&2 || fail "links of the README and docs/ that do not resolve"

finish "every link resolves"
