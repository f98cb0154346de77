#!/usr/bin/env python3
"""Copies a C++ source file, writing every non-ASCII character of its plain
narrow string and character literals as octal escapes of its GB18030 bytes.

The program's sources are UTF-8 and GCC compiles their narrow literals to GBK
(-fexec-charset=GB18030). Clang, which the fuzz targets need, has no such
option: it compiles the copies this tool makes, so that the fuzzed code sees
the same bytes as the program. Comments and u8/u/U/L/raw literals stay as
they are.

    gbk_literals.py INPUT OUTPUT
"""
import os
import sys

PREFIXES_KEPT = {"u8", "u", "U", "L"}


def escape(ch):
    return "".join("\\%03o" % b for b in ch.encode("gb18030"))


def identifier_before(text, i):
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def convert(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            prefix = identifier_before(text, i)
            if c == "'" and prefix and prefix not in PREFIXES_KEPT:
                out.append(c)  # a digit separator: 1'000
                i += 1
                continue
            if c == '"' and prefix.endswith("R"):
                # A raw literal: copied whole up to its closing )delim".
                open_paren = text.find("(", i)
                delim = text[i + 1:open_paren]
                j = text.find(")" + delim + '"', open_paren)
                j = n if j < 0 else j + len(delim) + 2
                out.append(text[i:j])
                i = j
                continue
            keep = prefix in PREFIXES_KEPT
            out.append(c)
            i += 1
            while i < n and text[i] != c and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n:
                    out.append(text[i:i + 2])
                    i += 2
                elif ord(text[i]) > 127 and not keep:
                    out.append(escape(text[i]))
                    i += 1
                else:
                    out.append(text[i])
                    i += 1
            if i < n and text[i] == c:
                out.append(c)
                i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    converted = convert(text)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    # Written only when it changed, so that the build does not recompile.
    try:
        with open(target, encoding="utf-8") as f:
            if f.read() == converted:
                return
    except OSError:
        pass
    with open(target, "w", encoding="utf-8") as f:
        f.write(converted)


if __name__ == "__main__":
    main()
