#include "menu/read_data.h"

#include <algorithm>
#include <cstring>

#include "charset/sjis_literal.h"
#include "console/content_hash.h"
#include "console/dos_file.h"
#include "console/dos_stdout.h"
#include "console/dos_sys.h"
#include "menu/fit_text.h"
#include "menu/model.h"

namespace {

// A label runs to the first blank or the line end.
int label_length(const char* text) {
    return static_cast<int>(std::strcspn(text, " \n"));
}

int text_length(const char* text) {
    return static_cast<int>(std::strlen(text));
}

// What a read by position compares the line it finds with.
std::uint64_t line_sum(const char* line) {
    return content_hash(line, std::strlen(line));
}

void store_parent(int p, const char* line, std::int32_t position) {
    fit_text(menu.item[0][p], line, label_length(line));
    menu.i_fp[0][p] = position;
    menu.i_sum[0][p] = line_sum(line);
    menu.l_max[0] = p;
    menu.l_max[p] = 0;
}

// A child beyond the numbering limit is skipped; reading goes on.
void store_child(int p, const char* line, std::int32_t position, int limit) {
    int j = menu.l_max[p] + 1;
    if (j >= limit) return;
    const char* label = line + 1;
    fit_text(menu.item[p][j], label, label_length(label));
    menu.i_fp[p][j] = position;
    menu.i_sum[p][j] = line_sum(line);
    menu.l_max[p] = j;
    menu.max_i = std::max(menu.max_i, j);
}

// The copied children keep their positions: choosing one works on the original line. They count
// for max_i like stored ones, so that the child column is cleared of them (under parent 1 the
// copy is of the parent list, which no stored child has measured).
void copy_children(int p) {
    menu.l_max[p] = menu.l_max[p - 1];
    menu.max_i = std::max(menu.max_i, menu.l_max[p]);
    for (int j = 1; j <= menu.l_max[p]; ++j) {
        std::memcpy(menu.item[p][j], menu.item[p - 1][j], kLabelSize);
        menu.i_fp[p][j] = menu.i_fp[p - 1][j];
        menu.i_sum[p][j] = menu.i_sum[p - 1][j];
    }
}

// The first "$" becomes r_title.
void store_title(const char* text) {
    if (menu.titles >= kTitleLines) return;
    char joined[kLoaderLineSize + sizeof menu.r_title];
    const char* dollar = std::strchr(text, '$');
    if (dollar) {
        int before = static_cast<int>(dollar - text);
        std::memcpy(joined, text, before);
        std::strcpy(joined + before, menu.r_title);
        std::strcat(joined, dollar + 1);
        text = joined;
    }
    fit_text(menu.title[menu.titles++], text, text_length(text));
}

void store_end_title(const char* text) {
    if (menu.endtitles >= kTitleLines) return;
    fit_text(menu.e_title[menu.endtitles++], text, text_length(text));
}

// "\m a b c": the marker, then one choice after every blank. A line without a blank would give
// an empty marker, found everywhere in a command, so it defines no set.
void store_substitution_set(char* line) {
    line[std::strcspn(line, "\n")] = '\0';
    if (menu.exc_c >= kSets || !std::strchr(line, ' ')) return;
    int s = menu.exc_c++;
    int words = 0;
    for (char* word = line;; ++words) {
        char* blank = std::strchr(word, ' ');
        int length = blank ? static_cast<int>(blank - word) : text_length(word);
        if (words < kSetWords) fit_text(menu.exc_i[s][words], word, length);
        if (!blank) break;
        word = blank + 1;
    }
    menu.exc_cc[s] = std::min(words, kSetWords - 1);
}

}  // namespace

// The path is the host's, in the locale's charset already: only the message is converted.
void report_missing_data_file(const char* fn) {
    dos_write(fn);
    dos_printf("%s", " がないよ？\n"_sj);
}

int read_data(const char* fn) {
    std::memset(menu.exc_i, 0, sizeof menu.exc_i);
    std::memset(menu.exc_cc, 0, sizeof menu.exc_cc);
    menu.exc_c = 0;
    std::strcpy(menu.add_com, " ");

    menu.loaded = LoadedContent{};
    TextFile in;
    if (!in.open(fn, "rt")) {
        report_missing_data_file(fn);
        return -1;
    }
    // The tables have 30 rows, whatever max_item says.
    int limit = std::min(menu.max_item, kLists);
    int oya = 1;
    bool c_oya = false;
    std::int32_t p_fp = 0;
    char buf[kLoaderLineSize];
    while (oya < limit && in.gets(buf, sizeof buf)) {
        switch (buf[0]) {
            case '\n':
            case '\0':
            case ' ':
                break;
            case '!':
                fit_text(menu.add_com, buf + 1, text_length(buf + 1));
                break;
            case '#':
                store_title(buf + 1);
                break;
            case '$':
                store_end_title(buf + 1);
                break;
            case '\\':
                store_substitution_set(buf);
                break;
            case '/':
                // Before the first parent there is no list to file a child in.
                if (oya == 1) break;
                c_oya = true;
                if (buf[1] == '/' && menu.l_max[oya - 1] == 0) {
                    copy_children(oya - 1);
                } else {
                    store_child(oya - 1, buf, p_fp, limit);
                }
                break;
            default:
                store_parent(oya++, buf, p_fp);
                break;
        }
        p_fp = in.getpos();
    }
    // The rest of the file, behind the last entry or the 1Ah byte, counts for the check too.
    LoadedContent& loaded = menu.loaded;
    loaded.identity = in.opened_identity();
    loaded.present = in.read_to_end() && in.content_hash(loaded.hash, loaded.length);
    in.close();
    if (!c_oya) menu.oya_f = 0;
    return oya;
}

bool open_loaded_data(const char* fn, TextFile& file) {
    if (!menu.loaded.present || !file.open(fn, "rt")) return false;
    if (file.opened_identity() == menu.loaded.identity) return true;
    file.close();
    return false;
}

// The identity was checked at the open; a change in place since then that it does not show
// changes the line read.
bool read_loaded_line(TextFile& file, int lev, int i, char (&buf)[kLoaderLineSize]) {
    buf[0] = '\0';
    return file.setpos(menu.i_fp[lev][i]) && file.gets(buf, sizeof buf) &&
           line_sum(buf) == menu.i_sum[lev][i];
}

void reload_changed_data() {
    clear_for_reload();
    read_data(menu.data_file);
    menu.reloaded_note = true;
}
