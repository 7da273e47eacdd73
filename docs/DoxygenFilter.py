#!/usr/bin/env python3
"""Doxygen's input filter: our headers' plain // comments as the documentation Doxygen reads.

Every line stays where it is, so Doxygen's warnings name the header's own lines.

- The comment that opens a file documents the file.
- A comment on the lines before a declaration in a namespace, class or enum documents it; over
  a property's reader X() and its setter SetX() on the next line (or a ReadX and WriteX),
  both; over a run of like
  declarations (data members, or functions of one parameter list), the run.
- A comment after a member on its line documents that member.
- What every component class repeats (its StaticClassInfo, its constructor from an owner) has
  one text, given here, when nothing documents it.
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
    r"|const (vcl::)?TClassInfo& ClassInfo\(\) const override"
)
# What every component and editor class repeats, documented once here.
CONVENTIONS = [
    (re.compile(r"^\s*static const (vcl::)?T\w*ClassInfo StaticClassInfo;"),
     "The class's type information: its name, parent, published properties and how to make one."),
    (re.compile(r"^\s*explicit (\w+)\((vcl::)?TComponent\* owner\);"),
     "Owned by owner, which deletes it, or by nobody when owner is null."),
]
NAME = re.compile(r"(\w+)\s*\(")


def property_pair(first, second):
    """True when first declares a reader X() and second its setter SetX(), or they are a
    ReadX and WriteX (either first)."""
    a, b = NAME.search(first.split("//", 1)[0]), NAME.search(second.split("//", 1)[0])
    if not (a and b):
        return False
    x, y = a.group(1), b.group(1)
    swapped = {"Read": "Write", "Write": "Read"}
    return y == "Set" + x or any(
        x.startswith(k) and y == v + x[len(k):] for k, v in swapped.items())


def shape(code):
    """A declaration's shape: "data", or the parameter list of a function."""
    m = re.search(r"\w+\s*\(([^()]*)\)", code)
    return "data" if m is None or "(" not in code.split("=", 1)[0] else " ".join(m.group(1).split())


def member_run(lines, i):
    """How many declarations from lines[i] on the comment before them documents: a property's
    reader and setter, or a run of like ones (data members, or functions of one parameter list)
    up to a blank line or comment; else 1."""
    if i + 1 < len(lines) and property_pair(lines[i], lines[i + 1]):
        return 2
    indent = re.match(r"\s*", lines[i]).group(0)
    shapes = []
    for line in lines[i:]:
        code = line.split("//", 1)[0].rstrip()
        head = code.strip()
        if (not head or LEADING.match(line) or not code.endswith((";", "}"))
                or head.startswith(("}", "#", "public", "private", "protected"))
                or re.match(r"\s*", line).group(0) != indent or SCOPE.search(code)):
            break
        if shapes and shape(code) != shapes[0]:
            break
        shapes.append(shape(code))
    return max(1, len(shapes))


def filtered(lines):
    out = []
    opening = True  # still in the comment that opens the file
    scopes = []  # for each open brace: True where declarations are documented
    pending = False  # a namespace, class or enum head waits for its brace
    comment = False  # the lines before were a documenting comment
    group_left = 0  # the lines of a member group still to come after this one
    group_end = False  # a member group closes before this line
    for i, line in enumerate(lines):
        closing = False
        code = line.split("//", 1)[0]
        depth = len(scopes)
        documented = all(scopes)
        if opening:
            m = LEADING.match(line)
            if m:
                out.append(f"/// {m.group(2)}\n")
                continue
            opening = False
            if out:  # the opening comment documents the file
                out[-1] = out[-1].rstrip("\n") + " @file\n"
        m = LEADING.match(line)
        at_member_level = documented
        if m and documented:
            text = re.sub(r"&(\w+;)", r"\\&\1", m.group(2))  # not an HTML entity
            line = f"{m.group(1)}/// {text}\n"
            comment = True
        elif at_member_level and code.strip() and not code.strip().startswith("#"):
            if group_left:
                group_left -= 1
                closing = group_left == 0
            elif comment and shape(code) == "data" and re.search(r"\w\s*,\s*\w", code) \
                    and not re.search(r"[<({=]", code):
                line = "/**@{*/" + line  # several names declared on one line
                closing = True
            elif comment and member_run(lines, i) > 1:
                line = "/**@{*/" + line
                group_left = member_run(lines, i) - 1
            elif not comment and any(c.search(code) for c, _ in CONVENTIONS):
                text = next(t for c, t in CONVENTIONS if c.search(code))
                line = f"{line.rstrip()}  ///< {text}\n"
            elif not comment and SPECIAL.search(code):
                t = TRAILING.match(line)
                if not t:
                    line = f"/** @cond */{line.rstrip()} /** @endcond */\n"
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
        if group_end:
            line = "/**@}*/" + line
        group_end = closing
        out.append(line)
    return out


with open(sys.argv[1], encoding="utf-8") as f:
    sys.stdout.write("".join(filtered(f.readlines())))
