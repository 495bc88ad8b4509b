// The menus a search reaches through chaining lines: which files it reads, and what they show.
#include "search/menu_tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "charset/sjis_literal.h"
#include "menu/read_data.h"
#include "support/test_support.h"
#include "support/two_encodings.h"

namespace {

class MenuTreeTest : public testing::Test {
  protected:
    void SetUp() override {
        std::snprintf(options.chain_dir, sizeof options.chain_dir, "%s/", dir.dir().c_str());
    }
    void load_root(const std::string& bytes) {
        write_file(dir.path("main.dat"), bytes);
        std::snprintf(root.data_file, sizeof root.data_file, "%s", dir.path("main.dat").c_str());
        std::snprintf(options.command_line_file, sizeof options.command_line_file, "%s",
                      root.data_file);
        ASSERT_EQ(read_data(root, options, root.data_file), DataFile::loaded);
        read_menu_tree(root, options, tree, stop);
    }
    // The file names of the tree's menus, in the order they were found.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& menu : tree.menus)
            out.push_back(std::filesystem::path(menu->file).filename().string());
        return out;
    }

    ScratchDir dir;
    MenuContent root;
    Options options;
    MenuTree tree;
    std::atomic<bool> stop{false};
};

// A Shift-JIS menu chains to a UTF-8 one, which chains to a Shift-JIS one and back to the first.
TEST_F(MenuTreeTest, ReadsEachFileInItsOwnEncodingOnceAndCutsTheCycle) {
    write_file(dir.path("git.dat"),
               in_form("<履歴> git log\n<深く> ?deep.dat\n<戻る> ??\n"_sj, FileForm::utf8));
    write_file(dir.path("deep.dat"), "<再構成> git rebase -i\n/<上へ> ?git.dat\n"_sj);
    load_root("#メイン\n<ギット> ?git.dat\n<一覧> ls\n<また> ?%"_sj + dir.path("git.dat") + "\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"git.dat", "deep.dat"}));
    ASSERT_EQ(tree.menus.size(), 2u);
    EXPECT_EQ(tree.menus[0]->content.encoding, TextEncoding::utf8);
    EXPECT_EQ(tree.menus[1]->content.encoding, TextEncoding::shift_jis);
    EXPECT_EQ(tree.chains[0][0][1], 0);        // <ギット> to git.dat
    EXPECT_EQ(tree.chains[0][0][3], kNoMenu);  // git.dat once, under the first that names it
    EXPECT_EQ(tree.chains[1][0][2], 1);        // git.dat's <深く> to deep.dat
    EXPECT_EQ(tree.chains[1][0][3], kNoMenu);  // back to the main menu
    EXPECT_EQ(tree.chains[2][1][1], kNoMenu);  // back to git.dat

    // A word two files down shows the way there and nothing else.
    SearchView view;
    ASSERT_TRUE(read_search_lines(root, view));
    filter_menu(root, view, "rebase");
    EXPECT_EQ(filter_tree(root, view, tree, "rebase"), 1);
    EXPECT_TRUE(view.shown[0][1]);
    EXPECT_FALSE(view.shown[0][2]);
    EXPECT_TRUE(tree.menus[0]->reach);
    EXPECT_TRUE(tree.menus[1]->reach);
    filter_tree_menu(tree, 0, "rebase");
    filter_tree_menu(tree, 1, "rebase");
    EXPECT_FALSE(view.shown[0][3]);
    EXPECT_TRUE(tree.menus[0]->view.shown[0][2]);
    EXPECT_FALSE(tree.menus[0]->view.shown[0][1]);
    EXPECT_TRUE(tree.menus[1]->view.matched[0][1]);
}

TEST_F(MenuTreeTest, LeavesOutWhatIsNoMenuToSearch) {
    write_file(dir.path("empty.dat"), "# only a title\n");
    write_file(dir.path("good.dat"), "<ok> echo ok\n");
    std::filesystem::create_directory(dir.path("folder.dat"));
    write_file(dir.path("locked.dat"), "<locked> echo locked\n");
    std::filesystem::permissions(dir.path("locked.dat"), std::filesystem::perms::none);
    load_root(
        "<a> ?missing.dat\n<b> ?empty.dat\n<c> ?folder.dat\n<d> ?locked.dat\n"
        "<e> copy a?.txt\n<f> ?good.dat\n");
    const bool root_reads_anything = ::geteuid() == 0;
    const std::vector<std::string> read = root_reads_anything
                                              ? std::vector<std::string>{"locked.dat", "good.dat"}
                                              : std::vector<std::string>{"good.dat"};
    EXPECT_EQ(names(), read);
}

TEST_F(MenuTreeTest, StopsAtTheBounds) {
    // A chain of files one below the other, then a menu of more files than the tree holds.
    for (int k = 1; k <= kTreeDepth + 2; ++k)
        write_file(dir.path("down" + std::to_string(k) + ".dat"),
                   "<d> ?down" + std::to_string(k + 1) + ".dat\n");
    load_root("<down> ?down1.dat\n");
    int deepest = 0;
    for (const auto& menu : tree.menus) deepest = std::max(deepest, menu->depth);
    EXPECT_EQ(deepest, kTreeDepth);
    EXPECT_EQ(static_cast<int>(tree.menus.size()), kTreeDepth);

    std::string wide;
    for (int k = 1; k <= kTreeFiles + 5; ++k) {
        write_file(dir.path("w" + std::to_string(k) + ".dat"), "<w> echo\n");
        if (k % 10 == 1) wide += "<list> echo\n";
        wide += "/<w> ?w" + std::to_string(k) + ".dat\n";
    }
    load_root(wide);
    EXPECT_EQ(static_cast<int>(tree.menus.size()), kTreeFiles);
}

TEST_F(MenuTreeTest, AStoppedReadingEndsAtOnce) {
    write_file(dir.path("sub.dat"), "<s> echo\n");
    stop = true;
    load_root("<s> ?sub.dat\n");
    EXPECT_TRUE(tree.menus.empty());
}

}  // namespace
