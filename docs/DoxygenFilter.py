#!/usr/bin/env python3
"""Doxygen's input filter: our headers' plain // comments as the documentation Doxygen reads.

- The comment that opens a file documents the file.
- A comment on the lines before a declaration in a namespace, class or enum documents it; over
  a property's reader X() and its setter SetX() on the next line, it documents both.
- A comment after a member on its line documents that member.
- Members that say nothing beyond what the language says (destructors, deleted copies,
  inherited constructors, the class information every component class repeats) are left out
  of the reference when nothing documents them.
- Comments inside function bodies and after braces stay plain comments.
"""
import re
import sys

LEADING = re.compile(r"^(\s*)//(?![/!])\s?(.*)$")
TRAILING = re.compile(r"^(\s*[^\s/#}].*?[;,])(\s+)//(?![/!<])\s?(.*)$")
SCOPE = re.compile(r"\b(namespace|class|struct|enum|union)\b")
SPECIAL = re.compile(
    r"^\s*(virtual\s+)?~\w+\(\)|=\s*delete\s*;|^\s*using\s+(\w+::)*(\w+)::\3\s*;"
    r"|static const (vcl::)?TClassInfo StaticClassInfo;"
    r"|const (vcl::)?TClassInfo& ClassInfo\(\) const override"
)
NAME = re.compile(r"(\w+)\s*\(")


def property_pair(first, second):
    """True when first declares a reader X() and second its setter SetX()."""
    a, b = NAME.search(first.split("//", 1)[0]), NAME.search(second.split("//", 1)[0])
    return bool(a and b and b.group(1) == "Set" + a.group(1))


def filtered(lines):
    out = []
    opening = True  # still in the comment that opens the file
    scopes = []  # for each open brace: True where declarations are documented
    pending = False  # a namespace, class or enum head waits for its brace
    comment = False  # the lines before were a documenting comment
    close_group = False  # a property pair's group closes after this line
    for i, line in enumerate(lines):
        closing = False
        code = line.split("//", 1)[0]
        depth = len(scopes)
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
        at_member_level = documented
        if m and documented:
            line = f"{m.group(1)}/// {m.group(2)}\n"
            comment = True
        elif at_member_level and code.strip() and not code.strip().startswith("#"):
            closing = close_group
            close_group = False
            if closing:
                pass
            elif comment and i + 1 < len(lines) and property_pair(line, lines[i + 1]):
                out.append("///@{\n")
                close_group = True
            elif not comment and SPECIAL.search(code):
                t = TRAILING.match(line)
                if not t:
                    line = f"/// @cond\n{line}/// @endcond\n"
            comment = False
            t = TRAILING.match(line)
            if t:
                line = f"{t.group(1)}{t.group(2)}///< {t.group(3)}\n"
        else:
            comment = False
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
        if closing:
            out.append("///@}\n")
    return out


with open(sys.argv[1], encoding="utf-8") as f:
    sys.stdout.write("".join(filtered(f.readlines())))
