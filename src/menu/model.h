// The menu model: the one shared state of the run, with the sizes the data file format assumes.
#pragma once

#include <array>
#include <cstdint>

#include "charset/text_encoding.h"
#include "console/dos_file.h"

inline constexpr int kLists = 30;      // rows of the 30 x 30 tables: list 0 and parents 1-29
inline constexpr int kLabelSize = 42;  // a label of at most 41 bytes
inline constexpr int kTitleLines = 3;  // title and end-title lines kept
inline constexpr int kTitleSize = 42;  // a title line of at most 41 bytes with its line end
inline constexpr int kSets = 5;        // substitution sets
inline constexpr int kSetWords = 15;   // marker + 14 choices
inline constexpr int kWordSize = 11;   // a marker or choice of at most 10 bytes
inline constexpr int kLineSize = 512;  // lines re-read from the data file, paths built from it
inline constexpr int kLoaderLineSize = 1024;
inline constexpr int kPathSize = 256;

// The texts of the model are measured in their Shift-JIS form; where the model keeps a text as
// the file holds it, a UTF-8 file needs this much room for a form of `form_size` bytes.
constexpr int file_text_size(int form_size) {
    return kUtf8Growth * (form_size - 1) + 1;
}
inline constexpr int kFileWordSize = file_text_size(kWordSize);
inline constexpr int kFileLineSize = file_text_size(kLineSize);
inline constexpr int kFileLoaderLineSize = file_text_size(kLoaderLineSize);

inline constexpr int kFields = 20;  // fields of the field line editor
inline constexpr int kFieldSize = 63;

// Which content of the data file the model was loaded from: every read by position and every
// rewrite first makes sure that the file still holds it.
struct LoadedContent {
    bool present = false;
    FileIdentity identity;   // as the load opened the file
    std::uint64_t hash = 0;  // of every byte, read to the end
    std::int64_t length = 0;
};

struct Menu {
    // Menu content, rebuilt by every load.
    char item[kLists][kLists][kLabelSize] = {};
    std::int32_t i_fp[kLists][kLists] = {};   // byte offset of each entry's line
    std::int32_t i_end[kLists][kLists] = {};  // and of the end of its piece of that line
    // The last line filed under each parent, [start, end): its own, its copy line or its last
    // child's.
    std::int32_t own_fp[kLists] = {};
    std::int32_t own_end[kLists] = {};
    std::uint64_t i_sum[kLists][kLists] = {};  // hash of each entry's line as the loader read it
    LoadedContent loaded;
    bool reloaded_note = false;  // the file had changed and was loaded again: shown until a key
    int l_max[kLists] = {};
    char title[kTitleLines][kTitleSize] = {};
    int titles = 0;
    char e_title[kTitleLines][kTitleSize] = {};
    int endtitles = 0;
    char exc_i[kSets][kSetWords][kWordSize] = {};          // Shift-JIS form, for the dialog
    char exc_bytes[kSets][kSetWords][kFileWordSize] = {};  // the same as the file holds them
    int exc_cc[kSets] = {};
    int exc_c = 0;
    char add_com[kFileLineSize] = {};  // as the file holds it, at most 511 bytes of form
    int max_i = 0;                     // never lowered by a reload

    TextEncoding encoding = TextEncoding::shift_jis;  // of the file loaded last

    // Settings.
    char data_file[kPathSize] = {};
    char old_file[kPathSize] = {};
    char d_dir[kLineSize] = {};
    char r_title[50] = {};
    char editer[256] = {};
    int c_normal = 6;
    int c_hight = 7;
    int c_low = 3;
    int max_item = 21;
    int low_max = 21;
    int m_c_x = 0;
    int m_c_y = 0;
    int c_pos = 1;
    int w_f = 0;
    int oya_f = 0;

    // Cursor state.
    int lev = 0;
    int i = 0;
    int pi = 0;
    int loop = 1;
    int mf = 0;

    // Field line editor.
    char ff[kFields][kFieldSize] = {};
};

// The single instance every part of the system works on. Tests reset it with `menu = Menu{}`.
extern Menu menu;

// The reload protocol: what a caller clears before calling read_data again.
void clear_for_reload();
