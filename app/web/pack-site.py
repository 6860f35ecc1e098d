#!/usr/bin/env python3
"""Writes the browser build's site folder from the linker's output.

Every file but the page, the service worker and the manifest gets its content's hash in its name,
so a static host or CDN may keep it for a year; the page names them (and the service worker lists
them) under one version, the hash of them all. Files of an earlier build are removed.

Content files under late/ in the linker's output are not packed: the page fetches them once the
game draws, and the service worker keeps them with the rest.

Beside each hashed file that compresses (script, wasm, content, sounds) goes its brotli-compressed
copy, name.br, for hosts that send precompressed files (scripts/web-serve does): brotli at its best
level is too slow to run per request, and the wasm file is a third smaller than with gzip.

  pack-site.py <linker output folder> <icons folder> <site folder>
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUILT = ["index.js", "index.wasm", "index.data"]
ICONS = ["title.png", "icon-192.png", "icon-512.png", "icon-maskable-512.png", "apple-touch-icon.png", "favicon.png"]
# Files that keep their names: browsers ask for them by name and revalidate them on each start.
FIXED = ["index.html", "sw.js", "manifest.webmanifest"]
BACKGROUND = "#1d2b3a"
# Already compressed: brotli would only make them bigger.
STORED = (".png", ".ogg")
BROTLI = shutil.which("brotli")


def hashed(name, data):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:12]}{ext}"


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def write_brotli(path):
    """Writes path.br unless it is there: hashed names make an existing copy a copy of this file."""
    if os.path.exists(path + ".br"):
        return
    tmp = path + ".br.tmp"
    subprocess.run([BROTLI, "--quality=11", "--force", "--output=" + tmp, path], check=True)
    os.replace(tmp, path + ".br")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    stage, icons, site = sys.argv[1:]
    sources = {name: os.path.join(stage, name) for name in BUILT}
    sources.update({name: os.path.join(icons, name) for name in ICONS})
    # Late files by their path under the content root; the site holds them by file name.
    late_root = os.path.join(stage, "late")
    late = {}
    for folder, _, files in os.walk(late_root):
        for file in files:
            path = os.path.join(folder, file)
            late[os.path.relpath(path, late_root).replace(os.sep, "/")] = path
    sources.update({"late:" + rel: path for rel, path in late.items()})
    names, sizes, blobs = {}, {}, {}
    for name, path in sources.items():
        try:
            with open(path, "rb") as f:
                blobs[name] = f.read()
        except OSError as e:
            sys.exit(f"pack-site: {e}")
        names[name] = hashed(os.path.basename(name.removeprefix("late:")), blobs[name])
        sizes[name] = len(blobs[name])
    version = hashlib.sha256("\n".join(sorted(names.values())).encode()).hexdigest()[:12]

    manifest = {
        "id": "./",
        "name": "Tarn",
        "short_name": "Tarn",
        "description": "Carry, build and grow: a stage-by-stage casual game.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "display_override": ["fullscreen", "standalone"],
        "orientation": "portrait",
        "theme_color": BACKGROUND,
        "background_color": BACKGROUND,
        "icons": [
            {"src": names["icon-192.png"], "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": names["icon-512.png"], "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": names["icon-maskable-512.png"], "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }

    with open(os.path.join(HERE, "shell.html"), encoding="utf-8") as f:
        page = f.read()
    page = page.replace("/*@files@*/", json.dumps({n: names[n] for n in BUILT}))
    page = page.replace("/*@sizes@*/", json.dumps({n: sizes[n] for n in BUILT}))
    page = page.replace("/*@late@*/", json.dumps({rel: names["late:" + rel] for rel in sorted(late)}))
    page = page.replace("@version@", version)
    page = re.sub(r"@([\w.-]+)@", lambda m: names.get(m.group(1), m.group(0)), page)
    left = re.search(r"@[\w-]+\.\w+@", page)
    if left:
        sys.exit(f"pack-site: the page names a file the build does not make: {left.group(0)}")

    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    precache = ["manifest.webmanifest"] + sorted(names.values())
    worker = worker.replace("@version@", version).replace("/*@files@*/", json.dumps(precache))

    os.makedirs(site, exist_ok=True)
    keep = set(FIXED) | set(names.values())
    for name, blob in blobs.items():
        target = os.path.join(site, names[name])
        if not os.path.exists(target):
            write(target, blob)
        if BROTLI and not target.endswith(STORED):
            write_brotli(target)
            keep.add(names[name] + ".br")
    if not BROTLI:
        print("pack-site: no brotli compressor (Debian package brotli): the site is served with gzip only")
    write(os.path.join(site, "manifest.webmanifest"), (json.dumps(manifest, indent=2) + "\n").encode())
    write(os.path.join(site, "sw.js"), worker.encode())
    # The page last: until it is there, the folder still serves the previous build whole.
    write(os.path.join(site, "index.html"), page.encode())
    for entry in os.listdir(site):
        path = os.path.join(site, entry)
        if entry not in keep and os.path.isfile(path):
            os.remove(path)
        elif entry not in keep and os.path.isdir(path):
            shutil.rmtree(path)
    print(f"pack-site: version {version} in {site}")


if __name__ == "__main__":
    main()
