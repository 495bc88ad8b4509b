// Many random edit sequences against a plain model of the file: a list of lines.
#include <algorithm>
#include <random>

#include "edit/edit_fixture.h"
#include "edit/rewrite.h"

namespace {

struct Line {
    std::string text;
    bool line_end = true;
};

// The file as the loader sees it: which lines are parents and children.
struct Model {
    std::vector<Line> lines;
    bool crlf = true;          // the file's own line end, which every line written takes
    std::vector<int> parents;  // line index of parent p at p - 1
    std::vector<std::vector<int>> children;  // line indices of each parent's children

    void index() {
        parents.clear();
        children.clear();
        for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
            char first = lines[k].text[0];
            if (first == '#' || first == '$') continue;
            if (first != '/') {
                parents.push_back(k);
                children.emplace_back();
            } else if (!parents.empty()) {  // a child before every parent is not shown
                children.back().push_back(k);
            }
        }
    }
    // Every line ends in the file's line end, except a last line that had none.
    std::string bytes() const {
        std::string out;
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].line_end || k + 1 < lines.size()) {
                out += lines[k].text + (crlf ? "\r\n" : "\n");
            } else {
                out += lines[k].text;
            }
        return out;
    }
    void written() {
        for (std::size_t k = 0; k + 1 < lines.size(); ++k) lines[k].line_end = true;
    }
    int line_of(int lev, int i) const {
        return lev == 0 ? parents[i - 1] : children[lev - 1][i - 1];
    }
};

class RandomEdits : public EditTest {
  protected:
    std::mt19937 random{20261220};
    int serial = 0;

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::string text(bool child) {
        std::string command = pick(0, 9) == 0 ? std::string(pick(500, 900), 'x') : "cmd";
        return (child ? "/c" : "P") + std::to_string(++serial) + " " + command;
    }

    Model start() {
        Model m;
        m.lines.push_back({"#title"});
        int parents = pick(0, 5);
        for (int p = 0; p < parents; ++p) {
            m.lines.push_back({text(false)});
            for (int c = pick(0, 4); c > 0; --c) m.lines.push_back({text(true)});
        }
        m.lines.insert(m.lines.begin() + pick(1, static_cast<int>(m.lines.size())), {"$end"});
        m.lines.back().line_end = pick(0, 1) == 1;
        return m;
    }

    // Makes one random change to the model and through the rewrite, then compares the two.
    void step(Model& m) {
        m.index();
        const int parents = static_cast<int>(m.parents.size());
        int lev = 0;
        if (parents > 0 && pick(0, 1) == 1) lev = pick(1, parents);
        int count = lev == 0 ? parents : static_cast<int>(m.children[lev - 1].size());
        // No list outgrows what the loader keeps.
        const bool crowded =
            m.lines.size() > 40 || std::any_of(m.children.begin(), m.children.end(),
                                               [](const auto& own) { return own.size() >= 19; });
        Rewrite change = crowded ? Rewrite::remove : static_cast<Rewrite>(pick(0, 5));
        if (count == 0) change = Rewrite::add;
        if (change == Rewrite::add_child) {
            lev = 0;
            count = parents;
        }
        if (count == 0) change = Rewrite::add;
        const int i = change == Rewrite::add ? pick(1, count + 1) : pick(1, count);
        const bool child_line = lev != 0 || change == Rewrite::add_child || pick(0, 3) == 0;
        std::string line = text(child_line) + "\n";
        std::vector<Line>& lines = m.lines;
        auto insert_at = [&](int k, Line l) { lines.insert(lines.begin() + k, l); };
        const int end = static_cast<int>(lines.size());
        // Where the line after the entry's own ones begins: the next parent, or the end.
        auto after_parent = [&](int p) { return p < parents ? m.parents[p] : end; };
        switch (change) {
            case Rewrite::add:
                if (i <= count) {
                    insert_at(m.line_of(lev, i), {line.substr(0, line.size() - 1)});
                } else {
                    insert_at(lev == 0 ? end : after_parent(lev),
                              {line.substr(0, line.size() - 1)});
                }
                break;
            case Rewrite::add_child: {
                // Right behind the parent's last child, or the parent itself.
                const auto& own = m.children[i - 1];
                insert_at((own.empty() ? m.parents[i - 1] : own.back()) + 1,
                          {line.substr(0, line.size() - 1)});
                break;
            }
            case Rewrite::edit:
                lines[m.line_of(lev, i)] = {line.substr(0, line.size() - 1)};
                break;
            case Rewrite::remove:
                lines.erase(lines.begin() + m.line_of(lev, i));
                break;
            case Rewrite::copy_after:
            case Rewrite::copy_to_end: {
                Line copy = lines[m.line_of(lev, i)];
                int at_line;
                if (lev == 0) {
                    at_line = change == Rewrite::copy_after ? after_parent(i) : end;
                } else {
                    int last = change == Rewrite::copy_after ? i : count;
                    at_line = m.line_of(lev, last) + 1;
                }
                insert_at(at_line, copy);
                break;
            }
        }
        at(lev, i);
        ASSERT_EQ(rewrite_data(menu, change, line.c_str(), {"first\n", "second\n"}),
                  RewriteResult::done)
            << "change " << static_cast<int>(change) << " at " << lev << "," << i;
        ASSERT_EQ(file(), m.bytes())
            << "change " << static_cast<int>(change) << " at " << lev << "," << i;
        m.written();
        m.index();
        ASSERT_EQ(menu.content.entry_count[0], static_cast<int>(m.parents.size()));
        for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
            ASSERT_EQ(menu.content.entry_count[p], static_cast<int>(m.children[p - 1].size())) << p;
            const std::string& parent = lines[m.parents[p - 1]].text;
            ASSERT_EQ(menu.content.item[0][p], parent.substr(0, parent.find(' ')));
        }
    }
};

TEST_F(RandomEdits, EverySequenceLeavesTheFileTheModelExpects) {
    for (int sequence = 0; sequence < 40; ++sequence) {
        Model m = start();
        m.crlf = sequence % 2 == 0;
        load(m.bytes());
        for (int k = 0; k < 25; ++k) {
            step(m);
            if (HasFatalFailure()) {
                FAIL() << "sequence " << sequence << ", step " << k;
            }
        }
        EXPECT_EQ(names(), std::vector<std::string>{"main.dat"});
    }
}

}  // namespace
