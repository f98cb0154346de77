#!/usr/bin/env python3
"""Writes the reference tables of the calendar tests.

The solar-term instants 1900-2100 and a table of four pillars come from the
npm package lunar-javascript, which this script installs with npm into
build/service-data/npm (nothing of it is committed or used by the program; the
program computes its calendar itself, and the tests compare with the tables).

  calendar_fixture.py              write tests/service/fixtures/solar_terms.tsv
                                   and tests/service/fixtures/pillars.tsv
  calendar_fixture.py --check      compare instead of writing: exit 0 when the
                                   committed files match, 1 when they differ,
                                   77 when the package is not installed
  calendar_fixture.py --pillars N --seed S --out FILE
                                   write a table of N random hours to FILE, for a
                                   larger comparison than the committed one
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PACKAGE = "lunar-javascript"
VERSION = "1.7.7"
NPM_DIR = os.path.join(REPO, "build", "service-data", "npm")
FIXTURES = os.path.join(REPO, "tests", "service", "fixtures")
SKIP = 77


def installed():
    return os.path.isfile(os.path.join(NPM_DIR, "node_modules", PACKAGE, "package.json"))


def install():
    os.makedirs(NPM_DIR, exist_ok=True)
    subprocess.run(["npm", "install", "--prefix", NPM_DIR, "--no-audit", "--no-fund", "--silent",
                    f"{PACKAGE}@{VERSION}"], check=True, stdout=subprocess.DEVNULL)


def run(*args):
    env = dict(os.environ, NODE_PATH=os.path.join(NPM_DIR, "node_modules"))
    return subprocess.run(["node", os.path.join(HERE, "calendar_fixture.js"), *map(str, args)],
                          check=True, capture_output=True, env=env).stdout.decode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--pillars", type=int, help="number of random hours for --out")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out")
    args = parser.parse_args()

    if not installed():
        if args.check:
            print(f"calendar_fixture.py: {PACKAGE} is not installed; nothing compared", file=sys.stderr)
            return SKIP
        install()
    if args.out:
        with open(args.out, "w", encoding="utf-8", newline="") as f:
            f.write(run("pillars", args.pillars or 100000, args.seed))
        return 0

    outputs = {"solar_terms.tsv": run("terms"), "pillars.tsv": run("pillars", 2000, 12)}
    differing = []
    for name, text in outputs.items():
        path = os.path.join(FIXTURES, name)
        if args.check:
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        differing.append(name)
            except FileNotFoundError:
                differing.append(name)
        else:
            os.makedirs(FIXTURES, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
    if differing:
        print("calendar_fixture.py: differs from the package: " + ", ".join(differing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
