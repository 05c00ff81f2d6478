#!/usr/bin/env python3
"""Draws the browser build's home-screen icons, src/platform/web/page/icons/icon-<size>.png.

The same emblem as the game's own pictures (tools/make_ui_sprites.py): the gold tank in its
ring on the dark green of the panels, filling the square to the edges, so that a phone may cut
it to its own shape (the manifest marks the icons "any maskable"; the emblem stays inside the
safe circle of 80 %).

    python3 tools/make_web_icons.py [--check]

--check writes nothing and exits 1 when an icon is missing or differs from what would be made.
"""

import argparse
import sys
from pathlib import Path

from generated_files import report, write_or_check
from make_ui_sprites import GOLD, Picture, rgba, star_points, tank_emblem

SIZES = (192, 512)
ICONS = Path(__file__).resolve().parent.parent / "src" / "platform" / "web" / "page" / "icons"


def icon(size):
    p = Picture(size, size)
    p.vertical_gradient(rgba("#2F4A2B"), rgba("#16241A"))
    centre = size / 2
    p.circle(centre, centre, size * 0.36, rgba("#FFFFFF", 0.07))
    p.ring(centre, centre, size * 0.36, size * 0.03, GOLD)
    tank_emblem(p, centre - size * 0.02, centre + size * 0.04, size / 420, GOLD)
    p.polygon(star_points(centre, centre - size * 0.2, size * 0.07, size * 0.03), GOLD)
    return p.save()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    problems = []
    for size in SIZES:
        target = ICONS / f"icon-{size}.png"
        if not write_or_check(target, icon(size), args.check):
            problems.append(f"{target} is missing or out of date (run tools/make_web_icons.py)")
    return report(problems, args.check, f"{len(SIZES)} icons in {ICONS}")


if __name__ == "__main__":
    sys.exit(main())
