#!/usr/bin/env python3
"""Writes src/charset/cp932_table.h: every Unicode character that iconv's CP932 can encode,
with its CP932 bytes, in code point order (the table behind the _sj literal).

    scripts/make-cp932-table.py > src/charset/cp932_table.h

The conversion is iconv's own (the one gcc's -fexec-charset=CP932 used), not Python's codec:
they differ on a few characters (the wave dash, the double vertical line, ...).
"""

import subprocess

FIRST, LAST = 0x80, 0xFFFF


def candidates():
    return [c for c in range(FIRST, LAST + 1) if not 0xD800 <= c <= 0xDFFF]


def encode_all(code_points):
    # One line per character, "XXXX:" then the character; with -c a character iconv cannot
    # encode is left out, so its line ends at the colon. No CP932 byte is a newline.
    text = "".join("%04X:%s\n" % (c, chr(c)) for c in code_points)
    out = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "CP932"], input=text.encode(),
                         stdout=subprocess.PIPE, check=False).stdout
    pairs = []
    for line in out.split(b"\n")[:-1]:
        code, encoded = line.split(b":", 1)
        if encoded:
            pairs.append((int(code, 16), int.from_bytes(encoded, "big")))
    return pairs


def main():
    pairs = encode_all(candidates())
    print("// The Unicode characters CP932 holds and their CP932 codes; written by")
    print("// scripts/make-cp932-table.py from iconv's CP932, not edited by hand.")
    print("#pragma once")
    print()
    print("#include <array>")
    print("#include <cstdint>")
    print()
    print("namespace cp932 {")
    print()
    print("struct Mapping {")
    print("    char16_t unicode;")
    print("    std::uint16_t code;  // one byte below 100h, else lead byte * 100h + trail byte")
    print("};")
    print()
    print("inline constexpr std::array<Mapping, %d> kMappings{{" % len(pairs))
    for k in range(0, len(pairs), 6):
        row = ", ".join("{0x%04X, 0x%04X}" % pair for pair in pairs[k:k + 6])
        print("    %s," % row)
    print("}};")
    print()
    print("}  // namespace cp932")


if __name__ == "__main__":
    main()
