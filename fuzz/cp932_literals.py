#!/usr/bin/env python3
"""Copies a source tree, turning the Japanese text inside string and character literals into
CP932 hex escapes, so that a compiler that takes only UTF-8 as its execution charset (clang)
builds the same bytes as gcc with -fexec-charset=CP932.

    cp932_literals.py SOURCE_DIR OUTPUT_DIR [KEEP_SUBDIR ...]

Files under a KEEP_SUBDIR (relative to SOURCE_DIR) are copied unchanged: they are compiled as
UTF-8 in the gcc build too. A file is only written when its content changes, so that an
incremental build recompiles only what was edited.

Every run of non-ASCII characters becomes escapes, and the literal is closed and opened again
behind it ("表a" -> "\\x95\\x5C" "a"), so that a following hex digit is not taken into the last
escape.
"""

import os
import sys

SOURCE_SUFFIXES = (".cpp", ".h")


def escape_run(text):
    return "".join("\\x%02X" % byte for byte in text.encode("cp932"))


def convert_literal(body, quote):
    """The inside of one literal, escapes of the source kept as they are."""
    out = []
    k = 0
    while k < len(body):
        ch = body[k]
        if ch == "\\" and k + 1 < len(body):
            out.append(body[k : k + 2])
            k += 2
            continue
        if ord(ch) < 0x80:
            out.append(ch)
            k += 1
            continue
        end = k
        while end < len(body) and ord(body[end]) >= 0x80:
            end += 1
        out.append(escape_run(body[k:end]))
        if end < len(body):
            if quote == "'":
                raise ValueError("non-ASCII text inside a character literal is not supported")
            out.append(quote + " " + quote)
        k = end
    return "".join(out)


def convert(source):
    out = []
    k = 0
    n = len(source)
    while k < n:
        ch = source[k]
        if source.startswith("//", k):
            end = source.find("\n", k)
            end = n if end < 0 else end
            out.append(source[k:end])
            k = end
        elif source.startswith("/*", k):
            end = source.find("*/", k + 2)
            end = n if end < 0 else end + 2
            out.append(source[k:end])
            k = end
        elif ch == 'R' and source.startswith('R"', k) and not (k > 0 and is_ident(source[k - 1])):
            delimiter_end = source.index("(", k + 2)
            delimiter = source[k + 2 : delimiter_end]
            end = source.index(")" + delimiter + '"', delimiter_end) + len(delimiter) + 2
            raw = source[k:end]
            if any(ord(c) >= 0x80 for c in raw):
                raise ValueError("non-ASCII text inside a raw string literal is not supported")
            out.append(raw)
            k = end
        elif ch == '"' or (ch == "'" and not (k > 0 and source[k - 1].isalnum())):
            # A quote after a digit or letter is a digit separator (1'000), not a literal.
            end = k + 1
            while end < n and source[end] != ch:
                if source[end] == "\n":
                    raise ValueError("unterminated literal at offset %d" % k)
                end += 2 if source[end] == "\\" else 1
            out.append(ch + convert_literal(source[k + 1 : end], ch) + ch)
            k = end + 1
        else:
            out.append(ch)
            k += 1
    return "".join(out)


def is_ident(ch):
    return ch.isalnum() or ch == "_"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    source_dir, output_dir = sys.argv[1], sys.argv[2]
    keep = [os.path.normpath(d) for d in sys.argv[3:]]
    wanted = set()
    for root, _, files in os.walk(source_dir):
        relative_root = os.path.relpath(root, source_dir)
        kept = any(relative_root == d or relative_root.startswith(d + os.sep) for d in keep)
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = os.path.normpath(os.path.join(relative_root, name))
            with open(os.path.join(root, name), encoding="utf-8") as f:
                text = f.read()
            try:
                converted = text if kept else convert(text)
            except (ValueError, UnicodeEncodeError) as error:
                sys.exit("%s: %s" % (os.path.join(root, name), error))
            write_if_changed(os.path.join(output_dir, relative), converted)
            wanted.add(relative)
    # Files removed from the tree must not linger in the copy.
    for root, _, files in os.walk(output_dir):
        for name in files:
            relative = os.path.normpath(os.path.relpath(os.path.join(root, name), output_dir))
            if relative not in wanted:
                os.remove(os.path.join(root, name))


if __name__ == "__main__":
    main()
