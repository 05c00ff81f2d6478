#!/usr/bin/env python3
"""Writes the browser build's interface font: the first face of FONT cut down to the characters
the game can show.

The whole font is 5 MB, half of what a phone may fetch before the game starts; its twenty
thousand CJK characters are mostly ones no text of the game uses. Kept are every character of
the game's own texts (the tables, scenes and templates under ASSETS), all of GB2312 (the 6763
characters of everyday simplified Chinese, its punctuation and symbols, so that tables from a
table server show too), printable ASCII, and the CJK, general and full-width punctuation. A
character outside all of these shows as the font's missing-glyph box.

    /usr/bin/python3 tools/subset_web_font.py FONT ASSETS OUT

Needs fontTools (Debian's python3-fonttools). The same inputs always give the same bytes.
"""

import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

TEXT_SUFFIXES = {".txt", ".json", ".xml"}


def gb2312_characters():
    """Every character GB2312 encodes (rows 0xA1-0xF7, cells 0xA1-0xFE)."""
    found = set()
    for row in range(0xA1, 0xF8):
        for cell in range(0xA1, 0xFF):
            try:
                found.add(bytes([row, cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return found


def asset_characters(assets):
    found = set()
    for path in sorted(assets.rglob("*")):
        if path.suffix in TEXT_SUFFIXES and path.is_file():
            found.update(path.read_text(encoding="utf-8", errors="ignore"))
    return found


def kept_code_points(assets):
    characters = gb2312_characters() | asset_characters(assets)
    points = {ord(c) for c in characters if c.isprintable()}
    points.update(range(0x20, 0x7F))  # ASCII
    points.update(range(0x2000, 0x2070))  # general punctuation
    points.update(range(0x3000, 0x3040))  # CJK symbols and punctuation
    points.update(range(0xFF00, 0xFFF0))  # full-width forms
    return sorted(points)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    font_path, assets, out = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    font = TTFont(font_path, fontNumber=0, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a font editor's time stamps
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=kept_code_points(assets))
    subsetter.subset(font)
    font.save(out)


if __name__ == "__main__":
    main()
