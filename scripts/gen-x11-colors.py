#!/usr/bin/env python3
"""Writes parsers/src/gocad/header/x11_colors.cpp from the X Window System colour names.

Usage: scripts/gen-x11-colors.py [rgb.txt] > parsers/src/gocad/header/x11_colors.cpp
The default input is Debian's /usr/share/X11/rgb.txt (package x11-common).
"""

import sys

HEADER = """\
// Generated from /usr/share/X11/rgb.txt (the X Window System colour names, Debian x11-common).
// Names are stored normalised: lower case, blanks and underscores removed, sorted for binary
// search; spelling variants that normalise alike ("ghost white", "GhostWhite") share one row.

#include "header/x11_colors.hpp"

namespace vantor::parsers::gocad {

const X11Color kX11Colors[] = {
"""

FOOTER = """\
};

const std::size_t kX11ColorCount = sizeof(kX11Colors) / sizeof(kX11Colors[0]);

}  // namespace vantor::parsers::gocad
"""


def normalise(name):
    return "".join(c for c in name.lower() if c not in " _")


def read_colours(path):
    colours = {}
    with open(path, encoding="ascii") as rgb:
        for line in rgb:
            if line.startswith("!") or not line.strip():
                continue
            fields = line.split()
            r, g, b = (int(v) for v in fields[:3])
            name = normalise(" ".join(fields[3:]))
            if name in colours and colours[name] != (r, g, b):
                sys.exit(f"{path}: {name} has two different values")
            colours[name] = (r, g, b)
    return colours


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/X11/rgb.txt"
    colours = read_colours(path)
    out = [HEADER]
    # Byte order, as the lookup compares.
    for name in sorted(colours, key=lambda n: n.encode()):
        r, g, b = colours[name]
        out.append(f'    {{"{name}", {r}, {g}, {b}}},\n')
    out.append(FOOTER)
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
