#!/usr/bin/env python3
"""Checks content files against the schemas tarn-schema wrote.

usage: check-content.py SCHEMA_DIR CONTENT_DIR [FILE...]

Without FILEs every file that index.json names a schema for is checked. Prints one line per file
that does not validate (with the JSON path of the first problem) and exits 1 if there is one.
"""
import fnmatch
import json
import os
import sys

import jsonschema


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    schema_dir, content_dir, files = argv[1], argv[2], argv[3:]
    with open(os.path.join(schema_dir, "index.json"), encoding="utf-8") as f:
        index = json.load(f)
    if not files:
        for root, _, names in os.walk(content_dir, followlinks=True):
            files += [os.path.relpath(os.path.join(root, n), content_dir) for n in names if n.endswith(".json")]
    validators = {}
    checked = failed = 0
    for rel in sorted(files):
        entry = next((e for e in index if any(fnmatch.fnmatchcase(rel, p) for p in e["files"])), None)
        if entry is None or entry["schema"] is None:
            continue
        if entry["schema"] not in validators:
            with open(os.path.join(schema_dir, entry["schema"]), encoding="utf-8") as f:
                schema = json.load(f)
            validators[entry["schema"]] = jsonschema.Draft202012Validator(schema)
        checked += 1
        try:
            with open(os.path.join(content_dir, rel), encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            print(f"{rel}: {e}")
            failed += 1
            continue
        error = jsonschema.exceptions.best_match(validators[entry["schema"]].iter_errors(doc))
        if error is not None:
            where = "".join(f"[{p}]" if isinstance(p, int) else f".{p}" for p in error.absolute_path) or "(top)"
            print(f"{rel}: {where}: {error.message} ({entry['schema']})")
            failed += 1
    print(f"{checked} files checked, {failed} not valid")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
