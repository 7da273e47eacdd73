#!/usr/bin/env python3
"""Doxygen's input filter for the Markdown pages: a heading that a link of the same page names
as GitHub does ("[text](#the-package-module-windows)") gets that name as its Doxygen label, so
the link resolves in the API reference as it does on GitHub. Other lines pass unchanged."""
import re
import sys

HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*$")
LINK = re.compile(r"\]\(#([^)\s]+)\)")
FENCE = re.compile(r"^\s*(```|~~~)")


def slug(title):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"[^\w\- ]", "", title.lower())
    return text.replace(" ", "-")


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        lines = source.read().split("\n")
    wanted = set(LINK.findall("\n".join(lines)))
    fenced = False
    out = []
    for line in lines:
        if FENCE.match(line):
            fenced = not fenced
        match = None if fenced else HEADING.match(line)
        if match and "{#" not in line and slug(match.group(2)) in wanted:
            line = "%s %s {#%s}" % (match.group(1), match.group(2), slug(match.group(2)))
        out.append(line)
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
