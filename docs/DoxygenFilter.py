#!/usr/bin/env python3
"""Doxygen's input filter: our headers' plain // comments as the documentation Doxygen reads.

The comment that opens a file documents the file; a comment on the lines before a declaration
in a namespace, class or enum documents that declaration, one after it on the same line the
member it ends. Comments inside function bodies and after braces stay plain comments.
"""
import re
import sys

LEADING = re.compile(r"^(\s*)//(?![/!])\s?(.*)$")
TRAILING = re.compile(r"^(\s*[^\s/#}].*?[;,])(\s+)//(?![/!<])\s?(.*)$")
SCOPE = re.compile(r"\b(namespace|class|struct|enum|union)\b")


def filtered(lines):
    out = []
    opening = True  # still in the comment that opens the file
    scopes = []  # for each open brace: True where declarations are documented
    pending = False  # a namespace, class or enum head waits for its brace
    for line in lines:
        code = line.split("//", 1)[0]
        documented = all(scopes)
        if opening:
            m = LEADING.match(line)
            if m:
                if not out:
                    out.append("/// @file\n")
                out.append(f"/// {m.group(2)}\n")
                continue
            opening = False
        m = LEADING.match(line)
        if m and documented:
            line = f"{m.group(1)}/// {m.group(2)}\n"
        elif documented:
            m = TRAILING.match(line)
            if m:
                line = f"{m.group(1)}{m.group(2)}///< {m.group(3)}\n"
        if SCOPE.search(code) and not code.strip().startswith("#"):
            pending = True
        for ch in code:
            if ch == "{":
                scopes.append(documented and pending)
                pending = False
            elif ch == "}":
                if scopes:
                    scopes.pop()
            elif ch == ";":
                pending = False
        out.append(line)
    return out


with open(sys.argv[1], encoding="utf-8") as f:
    sys.stdout.write("".join(filtered(f.readlines())))
