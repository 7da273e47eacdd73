#!/usr/bin/env python3
"""The links of the generated HTML that name a file of the reference: each must exist.

  CheckHtmlLinks.py HTML_FOLDER

Prints each one that names no file ("index.html: examples/x.cpp") and exits 1 when there is
one; links to other sites and within a page are not looked at."""
import html.parser
import os
import sys
import urllib.parse


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value:
                self.targets.append(value)


def broken_links(folder):
    broken = []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith(".html"):
                continue
            page = os.path.join(root, name)
            parser = Links()
            with open(page, encoding="utf-8", errors="replace") as text:
                parser.feed(text.read())
            for target in parser.targets:
                parts = urllib.parse.urlsplit(target)
                if parts.scheme or parts.netloc or not parts.path:
                    continue
                path = os.path.join(root, urllib.parse.unquote(parts.path))
                if not os.path.exists(path):
                    broken.append("%s: %s" % (os.path.relpath(page, folder), target))
    return broken


def main():
    broken = broken_links(sys.argv[1])
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
