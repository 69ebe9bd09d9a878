#!/usr/bin/env python3
"""The large stress files the speed targets name (stress-2000-pages, stress-100mb,
stress-100k-objects), built once from the corpus's sound files with qpdf by the corpus's own
`measure-peers make-stress` and kept in FOLVEX_STRESS_DIR (default /tmp/folvex-stress)."""

import os
import subprocess
import sys

CORPUS = os.environ.get("FOLVEX_CORPUS_DIR",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "corpus"))
FOLDER = os.environ.get("FOLVEX_STRESS_DIR", "/tmp/folvex-stress")
NAMES = ("stress-2000-pages", "stress-100mb", "stress-100k-objects")


def stress_file(name):
    """The path of stress file `name` (one of NAMES), building all three first when it is missing."""
    if name not in NAMES:
        raise ValueError(f"no stress file {name}")
    path = os.path.join(FOLDER, name + ".pdf")
    if not os.path.exists(path):
        script = os.path.join(CORPUS, "measure-peers")
        if not os.path.exists(script):
            sys.exit(f"{name} needs the corpus ({CORPUS}) to build it from")
        print(f"building the stress files in {FOLDER} (about a minute)", file=sys.stderr)
        subprocess.run(["bash", script, "make-stress"], env={**os.environ, "STRESS_DIR": FOLDER},
                       stdout=subprocess.DEVNULL, check=True)
    if not os.path.exists(path):
        sys.exit(f"{name} could not be built in {FOLDER}")
    return path


if __name__ == "__main__":
    for wanted in sys.argv[1:] or NAMES:
        print(stress_file(wanted))
