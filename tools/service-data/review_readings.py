#!/usr/bin/env python3
"""Checks the reviewed readings against the npm package pinyin-pro.

The surname table data/surnames.tsv is compared with pinyin-pro's surname mode,
and every polyphonic character of the name lists must be reviewed in
data/service/curated/name_readings.txt with a reading pinyin-pro knows. The
differences that were reviewed and kept are listed below with the reason; any
other difference is reported. pinyin-pro is installed with npm into
build/service-data/npm; nothing of it is committed or used by the program.

  review_readings.py           report the differences (installs the package)
  review_readings.py --check   exit 0 when every difference is a reviewed one, 1
                               otherwise, 77 when the package is not installed
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PACKAGE = "pinyin-pro"
VERSION = "3.29.5"
NPM_DIR = os.path.join(REPO, "build", "service-data", "npm")
SKIP = 77

# Differences from pinyin-pro that were reviewed and are kept: (kind, text): why.
REVIEWED = {
    ("surname", "佴"): "the surname 佴 is nài in the standard dictionary; pinyin-pro gives èr",
    ("surname", "秘"): "the surname 秘 is bì; pinyin-pro reads the character mì",
    ("surname", "种"): "the surname 种 is chóng (种师道); pinyin-pro reads the character zhǒng",
    ("surname", "祭"): "the surname 祭 is zhài; pinyin-pro reads the character jì",
    ("surname", "洗"): "洗 as a surname is xiǎn, a form of 冼; pinyin-pro reads the character xǐ",
    ("surname", "角"): "the surname 角 is jué; pinyin-pro reads the character jiǎo",
    ("surname", "番"): "the surname 番 is pān; pinyin-pro reads the character fān",
    ("surname", "重"): "the surname 重 is chóng; pinyin-pro reads the character zhòng",
    ("surname", "颉"): "the surname 颉 is xié; pinyin-pro reads the character jié",
}


def installed():
    return os.path.isfile(os.path.join(NPM_DIR, "node_modules", PACKAGE, "package.json"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if not installed():
        if args.check:
            print(f"review_readings.py: {PACKAGE} is not installed; nothing compared", file=sys.stderr)
            return SKIP
        os.makedirs(NPM_DIR, exist_ok=True)
        subprocess.run(["npm", "install", "--prefix", NPM_DIR, "--no-audit", "--no-fund", "--silent",
                        f"{PACKAGE}@{VERSION}"], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, NODE_PATH=os.path.join(NPM_DIR, "node_modules"))
    out = subprocess.run(["node", os.path.join(HERE, "review_readings.js")], check=True, capture_output=True,
                         env=env).stdout.decode("utf-8")
    new = 0
    for line in out.splitlines():
        kind, text, ours, theirs = line.split("\t")
        why = REVIEWED.get((kind, text))
        if why is None:
            new += 1
        if not args.check or why is None:
            print(f"{kind}\t{text}\tours {ours}\tpinyin-pro {theirs}\t{why or 'NOT REVIEWED'}")
    if new:
        print(f"review_readings.py: {new} differences not reviewed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
