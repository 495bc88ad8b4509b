#include "edit/stored_line.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A line split as the field editor splits it: field k and the blank run in front of it (none in
// front of field 0), and the blanks behind the last field.
struct Split {
    std::vector<std::string_view> fields;
    std::vector<std::string_view> blanks;  // blanks[k] in front of fields[k]; blanks[0] empty
    std::string_view trailing;
};

std::string_view without_line_end(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return line;
}

Split split(std::string_view line) {
    Split s;
    const std::size_t last = line.find_last_not_of(' ');
    const std::size_t text_end = last == std::string_view::npos ? 0 : last + 1;
    s.trailing = line.substr(text_end);
    line = line.substr(0, text_end);
    std::string_view blanks;
    for (std::size_t at = 0;;) {
        const std::size_t blank = std::min(line.find(' ', at), line.size());
        s.fields.push_back(line.substr(at, blank - at));
        s.blanks.push_back(blanks);
        if (blank == line.size()) break;
        const std::size_t next = std::min(line.find_first_not_of(' ', blank), line.size());
        blanks = line.substr(blank, next - blank);
        at = next;
    }
    return s;
}

// The line the field editor gives back for `s` left as it is.
std::string joined(const Split& s) {
    std::string out(s.fields[0]);
    for (std::size_t k = 1; k < s.fields.size(); ++k) {
        out += ' ';
        out += s.fields[k];
    }
    return out;
}

}  // namespace

bool stored_line(std::string_view original, std::string_view edited, std::string& out) {
    const Split was = split(without_line_end(original));
    const std::string_view now_text = without_line_end(edited);
    if (now_text == joined(was)) return false;
    const Split now = split(now_text);
    const std::size_t n = was.fields.size();
    const std::size_t m = now.fields.size();
    out.clear();
    auto put = [&out](std::string_view blanks, std::string_view field) {
        out += blanks;
        out += field;
    };
    if (n == m) {
        for (std::size_t k = 0; k < n; ++k) put(was.blanks[k], now.fields[k]);
    } else {
        // The fields alike in front and behind keep their blanks; the rest is as edited.
        std::size_t front = 0;
        while (front < std::min(n, m) && was.fields[front] == now.fields[front]) ++front;
        std::size_t back = 0;
        while (back < std::min(n, m) - front &&
               was.fields[n - 1 - back] == now.fields[m - 1 - back])
            ++back;
        for (std::size_t k = 0; k < front; ++k) put(was.blanks[k], was.fields[k]);
        // Where fields were changed or removed, the blanks in front of them stay; fields only
        // added take the edited blanks, and the line's own stay in front of the field behind.
        const bool replaced = front < n - back;
        for (std::size_t k = front; k < m - back; ++k)
            put(k == front && replaced ? was.blanks[front] : now.blanks[k], now.fields[k]);
        for (std::size_t k = n - back; k < n; ++k) {
            const bool closes_a_gap = k == n - back && front == m - back;
            put(closes_a_gap ? was.blanks[front] : was.blanks[k], was.fields[k]);
        }
    }
    out += was.trailing;
    out += '\n';
    return true;
}
