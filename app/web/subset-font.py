#!/usr/bin/env python3
"""Writes the browser build's copy of the game's font with only the glyphs its texts can use.

The whole face covers many scripts and is most of a first visit's download; the page needs Latin
text, the punctuation and symbols around it, and every other character that the game's content,
code and samples write. Japanese, which only the developer tools' labels use, is not in this face
anyway and falls back as on any system without the Japanese font.

  subset-font.py <font file> <output file> <source folder>...
"""
import os
import re
import subprocess
import sys

# Latin with the accents of western and central European languages, general punctuation, currency,
# arrows and the geometric shapes: what a player may type or a translation may bring.
RANGES = ["U+0020-007E", "U+00A0-017F", "U+2000-206F", "U+20A0-20CF", "U+2190-21FF", "U+25A0-25FF",
          "U+FFFD"]
# Characters written as escapes, in JSON and in C++ alike (the settings button's gear is "\u2699").
ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")
TEXT_FILES = (".json", ".cpp", ".h", ".txt")


def used_characters(folders):
    found = set()
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith(TEXT_FILES):
                    continue
                try:
                    with open(os.path.join(root, name), encoding="utf-8") as f:
                        text = f.read()
                    found.update(ch for ch in text if ord(ch) > 0x7E)
                    for m in ESCAPE.finditer(text):
                        code = int(m.group(1) or m.group(2), 16)
                        if 0x7E < code <= 0x10FFFF and not 0xD800 <= code <= 0xDFFF:
                            found.add(chr(code))
                except (OSError, UnicodeDecodeError):
                    continue
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    font, output, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    unicodes = RANGES + [f"U+{ord(ch):04X}" for ch in sorted(used_characters(folders))]
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    tmp = output + ".tmp"
    # Hinting is for rasterisers this game does not use; kerning and the layout tables stay.
    command = ["pyftsubset", font, "--unicodes=" + ",".join(unicodes), "--layout-features=*", "--no-hinting",
               "--output-file=" + tmp]
    try:
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    except FileNotFoundError:
        sys.exit("subset-font: pyftsubset is missing (install fonttools: scripts/setup)")
    except subprocess.CalledProcessError as e:
        sys.exit(f"subset-font: pyftsubset failed: {e.stderr.strip()}")
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
