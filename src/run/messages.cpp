/*
 * Holds the start-up and help texts in Japanese and English and puts them together into whole
 * messages. Each text is a pair from which locale_text takes one, so a message is built at the
 * time it is shown. What the user asked for, the help and the news of a started menu, goes to
 * standard output; the synopsis and hints that follow an error go to standard error. The functions
 * only report: ending the run and its status are left to the callers.
 */
#include "run/messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "charset/sjis_literal.h"
#include "console/messages.h"

namespace {

constexpr LocaleText kSeeHelp = {"詳しくは 'zel --help' を見てください。"_sj,
                                 "Try 'zel --help' for more information."};

// Adjacent literals are joined before the suffix applies, so the one _sj after the last Japanese
// piece covers all of them. Both forms end in a newline, because other text is written straight
// behind them.
constexpr LocaleText kSynopsis = {
    "使い方: zel メニューファイル [オプション ...]\n"
    "        zel v | --help | --version | --init\n"_sj,
    "Usage: zel MENUFILE [OPTION ...]\n"
    "       zel v | --help | --version | --init\n"};

// The status list*30+entry is what main_loop passes to dos_exit. List 2, entry 5 ends with 65, but
// list 9, entry 1 makes 271, whose low 8 bits are 15. List 4, entry 10 makes 130, the same as Esc,
// which is why the text sends the reader to the output. A change to an option, key or status has
// to be made in both languages.
constexpr LocaleText kHelp = {
    "メニューファイルのメニューを端末に表示し、選んだ行を標準出力に書き出します。\n"
    "\n"
    "オプションはメニューファイルの後に、\"-\" を付けず半角小文字で書きます。\n"
    "最初の文字がオプションを選び、残りがその値です。\n"
    "  pN          親項目 N にカーソルを置いて始める\n"
    "  xN, yN      マウスの感度（既定はどちらも 20）\n"
    "  chN clN cnN 選択行、その他の行、タイトルの色 (0-15)\n"
    "  w           子を選んだとき、親の行を先に書き出す\n"
    "  eコマンド   外部エディタ (F4 と右ボタン + 左クリック一回)\n"
    "  dディレクトリ/  連鎖するメニューファイルのディレクトリ\n"
    "  t文字列     タイトルの \"$\" をこの文字列にする\n"
    "  l           親子とも 29 項目まで (既定 20)\n"
    "  k           親項目を選べなくする\n"
    "  v           (第一引数として) DOS 版のオプション一覧\n"
    "  --help      この説明、--version  版数\n"
    "  --init      例のメニューを ~/.config/zel/menu.dat に置く（zel だけで開くメニュー）\n"
    "\n"
    "キー:\n"
    "  上 下 (Ctrl-K Ctrl-J)   バーを動かす\n"
    "  右 (Ctrl-L)             子の一覧を開く。左、Backspace で親へ戻る\n"
    "  Enter、左クリック       選ぶ。数字: 番号で選ぶ\n"
    "  /                       文字を打って探す (ローマ字も。Esc で元へ)\n"
    "  Ins 追加  F2 編集  Del/F8 削除  F5 コピー  F4 外部エディタ\n"
    "  Esc、Ctrl-C             選ばずに終わる\n"
    "\n"
    "出力は \"リスト/項目 行 サフィックス\" の一行で、行のバイトはメニューファイルのままです。\n"
    "\n"
    "終了ステータス:\n"
    "  リスト×30+項目  選んだ項目（下位 8 ビット。選択かどうかは出力で判断）\n"
    "  130             Esc か Ctrl-C: 選択なし\n"
    "  255             メニューファイルを読めない、引数の誤り、使える端末がない\n"
    "  0               v、--help、--version の後\n"
    "\n"
    "説明書: man zel\n"_sj,
    "Show the menu of MENUFILE on the terminal and write the chosen line to standard output.\n"
    "\n"
    "Options follow the menu file, in lower case and without a '-': the first letter picks\n"
    "the option, the rest is its value.\n"
    "  pN          start with the bar on parent N\n"
    "  xN, yN      mouse steps: how far the pointer moves for one step (default 20)\n"
    "  chN clN cnN colours (0-15) of the bar, the other items and the titles\n"
    "  w           for a chosen child, write its parent's line first\n"
    "  eCOMMAND    external editor (F4, or the right button held and one left click)\n"
    "  dDIR/       directory of chained menu files, with its final '/'\n"
    "  tTEXT       text put in place of the first '$' of each title\n"
    "  l           29 parents and 29 children instead of 20\n"
    "  k           parents cannot be chosen, only children\n"
    "  v           (as the first argument) the option list of the DOS version\n"
    "  --help      this text; --version  the version\n"
    "  --init      put the example menu at ~/.config/zel/menu.dat, which zel alone opens\n"
    "\n"
    "Keys:\n"
    "  Up Down (Ctrl-K Ctrl-J)  move the bar\n"
    "  Right (Ctrl-L)           open a parent's children; Left, Backspace: back\n"
    "  Enter, left click        choose; digits: choose by number\n"
    "  /                        find by typing (romaji too; Esc gives the menu back)\n"
    "  Ins add  F2 edit  Del/F8 delete  F5 copy  F4 external editor\n"
    "  Esc, Ctrl-C              leave without a choice\n"
    "\n"
    "The output is one line, \"list/entry line suffix\", in the menu file's own bytes.\n"
    "\n"
    "Exit status:\n"
    "  list*30+entry  the chosen entry, in its low 8 bits (tell a choice by its output)\n"
    "  130            Esc or Ctrl-C: nothing chosen\n"
    "  255            the menu file cannot be read, a wrong argument, no usable terminal\n"
    "  0              after v, --help and --version\n"
    "\n"
    "Manual: man zel\n"};

// Ends a message that says what went wrong with the synopsis and where to read more.
void write_see_help() {
    // Unlike the synopsis, kSeeHelp has no newline of its own, so it is added here.
    const std::string hint = locale_text(kSeeHelp) + "\n";
    std::fputs(hint.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool show_help() {
    const std::string text = locale_text(kSynopsis) + locale_text(kHelp);
    // With an element size of 1, fwrite returns a count of bytes, and a short count means failure.
    // The flush is tested as well, since buffered text may meet a full disk or a closed pipe only
    // then.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// For a run with no menu named and no absolute directory to look in, so there is no path to show
// and the subject is empty.
void report_no_menu_file() {
    write_message("", locale_text({"メニューファイルが必要です。"_sj, "a menu file is needed"}));
    const std::string synopsis = locale_text(kSynopsis);
    std::fputs(synopsis.c_str(), stderr);
    write_see_help();
}

void report_no_default_menu(const std::string& path) {
    write_message(path, locale_text({"メニューファイルの指定がなく、ここにもありません"_sj,
                                     "no menu file given, and none here"}));
    // The hint says "there" and means the path in the message above it, so it has to come right
    // after that message and before the synopsis.
    const std::string hint =
        locale_text({"'zel --init' で例のメニューをここに置き、そこから始められます。\n"_sj,
                     "'zel --init' puts the example menu there to start from.\n"}) +
        locale_text(kSynopsis);
    std::fputs(hint.c_str(), stderr);
    write_see_help();
}

void report_menu_started(const std::string& path) {
    // The line gets its "zel: path: " start by hand, because it is a result for standard output
    // and does not go through write_message.
    const std::string line =
        "zel: " + path + ": " +
        locale_text({"例のメニューを置きました。'zel' で開き、どのエディタでも直せます"_sj,
                     "the example menu is here now; 'zel' opens it, any editor changes it"}) +
        "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// start_menu_from calls this both when its first look finds something and when create_new fails
// with EEXIST; in neither case has it written to the file.
void report_menu_already_there(const std::string& path) {
    write_message(path, locale_text({"すでにあります。そのままにしました"_sj,
                                     "already there; left as it is"}));
}

void report_no_place_for_menu() {
    // The pieces are joined with nothing between them, so the English needs its space before the
    // line break, while the Japanese needs none. XDG_CONFIG_HOME=conf with HOME unset leads here,
    // as a relative value does not count.
    write_message("", locale_text({"XDG_CONFIG_HOME も HOME も絶対パスでないので、"
                                   "既定のメニューの置き場所がありません"_sj,
                                   "neither XDG_CONFIG_HOME nor HOME is an absolute path: no "
                                   "place for the default menu"}));
}

void report_unknown_option(const char* argument) {
    write_message(argument, locale_text({"そのようなオプションはありません"_sj, "no such option"}));
    // Only the pointer to the help follows, without the synopsis, so the rejected argument stays
    // easy to see.
    write_see_help();
}

void report_unopened_console(TerminalOpening opening) {
    const char* term = std::getenv("TERM");
    // getenv gives null for an unset variable, and a null must not be added to a std::string, so
    // an empty text stands in. The subject is made before the switch because two cases use it, and
    // a case label may not jump over its initialisation.
    const std::string subject = std::string("TERM=") + (term ? term : "");
    switch (opening) {
        case TerminalOpening::opened:
            break;
        case TerminalOpening::no_terminal:
            write_message("/dev/tty", locale_text({"メニューを表示する端末がありません"_sj,
                                                   "no terminal to show the menu on"}));
            break;
        case TerminalOpening::no_description:
            // An unset and an empty TERM are told apart from an unknown one: both get "not set",
            // while TERM=foo is shown with its value. The break leaves the switch, so only one of
            // the two messages appears.
            if (!term || !*term) {
                write_message("TERM", locale_text({"設定されていません"_sj, "not set"}));
                break;
            }
            write_message(subject, locale_text({"この端末の terminfo の記述がありません"_sj,
                                                "no terminfo description of this terminal"}));
            break;
        case TerminalOpening::no_cursor_addressing:
            write_message(subject, locale_text({"この端末はカーソルを動かせません"_sj,
                                                "this terminal cannot place the cursor"}));
            break;
    }
}
