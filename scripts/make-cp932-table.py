#!/usr/bin/env python3
"""Writes src/charset/cp932_table.h: every Unicode character that iconv's CP932 can encode,
with its CP932 bytes, in code point order (the table behind the _sj literal and the Shift-JIS
form of UTF-8 menus); and every double-byte code of CP932 with the character iconv decodes it
to (for text going back from Shift-JIS to UTF-8).

    scripts/make-cp932-table.py | clang-format --assume-filename=src/charset/cp932_table.h \
        > src/charset/cp932_table.h

(make check-cp932 makes it again and compares it with the file.)

The conversion is iconv's own (the one gcc's -fexec-charset=CP932 used), not Python's codec:
they differ on a few characters (the wave dash, the double vertical line, ...).
"""

import ctypes
import ctypes.util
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


LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


def decode_pairs():
    """The code point of each lead and trail byte pair, 0 for none: one iconv call a pair, as
    a pipe cannot tell a pair that is no character from a lead byte dropped before a kana."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.iconv_open.restype = ctypes.c_void_p
    libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    libc.iconv.restype = ctypes.c_size_t
    libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
    cd = libc.iconv_open(b"UTF-32LE", b"CP932")
    rows = []
    for lead in LEADS:
        row = []
        for trail in TRAILS:
            source = ctypes.create_string_buffer(bytes([lead, trail]), 2)
            target = ctypes.create_string_buffer(8)
            source_ptr = ctypes.c_char_p(ctypes.addressof(source))
            target_ptr = ctypes.c_char_p(ctypes.addressof(target))
            source_left, target_left = ctypes.c_size_t(2), ctypes.c_size_t(8)
            libc.iconv(cd, None, None, None, None)
            done = libc.iconv(cd, ctypes.byref(source_ptr), ctypes.byref(source_left),
                              ctypes.byref(target_ptr), ctypes.byref(target_left))
            ok = done != ctypes.c_size_t(-1).value and source_left.value == 0 and \
                target_left.value == 4
            row.append(int.from_bytes(target.raw[:4], "little") if ok else 0)
        rows.append(row)
    return rows


def main():
    pairs = encode_all(candidates())
    decoded = decode_pairs()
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
    print("inline constexpr int kLeads = %d;   // 81h-9Fh, E0h-FCh" % len(LEADS))
    print("inline constexpr int kTrails = %d;  // 40h-7Eh, 80h-FCh" % len(TRAILS))
    print()
    print("// The row of a lead byte and the column of a trail byte; -1 for a byte of neither.")
    print("constexpr int lead_index(unsigned char lead) {")
    print("    if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;")
    print("    if (lead >= 0xE0 && lead <= 0xFC) return lead - 0xE0 + 0x1F;")
    print("    return -1;")
    print("}")
    print("constexpr int trail_index(unsigned char trail) {")
    print("    if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;")
    print("    if (trail >= 0x80 && trail <= 0xFC) return trail - 0x80 + 0x3F;")
    print("    return -1;")
    print("}")
    print()
    print("// The character of each double-byte code, 0 where CP932 has none. Several codes can")
    print("// give one character (the NEC and IBM rows); kMappings has the one CP932 writes.")
    print("inline constexpr char16_t kToUnicode[kLeads][kTrails] = {")
    for lead, row in zip(LEADS, decoded):
        print("    {  // %02Xh" % lead)
        for k in range(0, len(row), 10):
            print("        " + " ".join("0x%04X," % c for c in row[k:k + 10]))
        print("    },")
    print("};")
    print()
    print("}  // namespace cp932")


if __name__ == "__main__":
    main()
