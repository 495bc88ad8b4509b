// Key codes as getch gives them on both DOS keyboards: the PC-98 console's control codes for
// the cursor keys, and the IBM scan codes that follow a 0 byte.
#pragma once

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEsc = 27;

inline constexpr int kPc98Left = 0x08;  // also Backspace
inline constexpr int kPc98Down = 0x0A;
inline constexpr int kPc98Up = 0x0B;
inline constexpr int kPc98Right = 0x0C;

// Added to a scan code read after the IBM 0 byte, to keep it apart from the one-byte codes.
inline constexpr int kScanKey = 0x100;

inline constexpr int kScanUp = 0x48;  // the byte after the IBM 0 byte; also "H"
inline constexpr int kScanLeft = 0x4B;
inline constexpr int kScanRight = 0x4D;
inline constexpr int kScanDown = 0x50;
inline constexpr int kScanHome = 0x47;
inline constexpr int kScanPageUp = 0x49;
inline constexpr int kScanEnd = 0x4F;
inline constexpr int kScanPageDown = 0x51;
inline constexpr int kScanInsert = 0x52;
inline constexpr int kScanDelete = 0x53;
inline constexpr int kScanF1 = 0x3B;  // F1 to F10 are 3Bh to 44h
