#include "run/startup.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "charset/argument_charset.h"
#include "charset/sjis_literal.h"
#include "console/conio.h"
#include "console/dos_stdout.h"
#include "console/dos_sys.h"
#include "console/message_writer.h"
#include "console/translation.h"
#include "host/standard_streams.h"
#include "input_method/fep.h"
#include "menu/fit_text.h"
#include "menu/model.h"
#include "menu/read_data.h"
#include "run/default_menu.h"
#include "run/linux_backends.h"
#include "run/usage_texts.h"
#include "store/replace_file.h"

namespace {

// Shown by both the option list and --version, so the two agree.
constexpr const char* kVersion = "0.22d";
constexpr const char* kOptionList[] = {
    " zel FILE.NAME [v][p*][x**][y**][ch*][cl*][cn*][w][e**][d][t**][l][k]\n",
    " FILE.NEME   データーファイルを指定します（必須)\n"_sj,
    "           ＊　以下のオプションは、\"/\"や\"-\"を付けず、\n"_sj,
    "               半角小文字で指定してください。\n"_sj,
    "\n",
    " v      :  ﾊﾞｰｼﾞｮﾝを表示し終了。今のモード\n"_sj,
    " p*     :  起動時*番目のデーターを示します。\n"_sj,
    " x**/y**:  マウスの感度を調整します。5-100位で調整してください。\n"_sj,
    "           デフォルトはx/yとも20です。\n"_sj,
    "ch/cl/cn:  表示色の指定ができます。遊んでください。(^^ゞ\n"_sj,
    " w      :  子データー選択時に親データーも書き出し、その後に子データーを\n"_sj,
    "           書き出します。デフォルトでは、選択データーのみ書き出します。\n"_sj,
    " e**    :  左右ボタン同時クリックで、現在のファイルを指定エディタで開きます。\n"_sj,
    "　　　　　 　cf.　evzibmj　（dos/v版Vzエディタの場合）\n"_sj,
    " d####  :  選択データー中に?***.*** の書き込みが有った場合、\n"_sj,
    "           データーファイルを、####****.***に取り替えます。\n"_sj,
    "           デフォルトでは、現在のファイルのディレクトリになります。\n"_sj,
    "             cf.  de:\\kdt\\zeldat\\ \n",
    " t****  :  タイトル文中の\"$\"を****と置き換えます。\n"_sj,
    " l      :  dos/v 800*600モード用　親子共２０アイテムの制限を２９にします。\n"_sj,
    " k      :  親アイテムを選択不可とする。\n"_sj,
};

// atoi as the 16-bit DOS library computes it: blanks, a sign, digits; the value wraps at 16 bits
// instead of overflowing.
int dos_atoi(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    std::uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<std::uint16_t>(value * 10 + (*text - '0'));
    if (negative) value = static_cast<std::uint16_t>(-value);
    // The cast reads the top bit as the sign: 40000 comes back as -25536, 65536 as 0, and text
    // without digits also as 0.
    return static_cast<std::int16_t>(value);
}

// Takes an array, not a pointer, so the size N is still part of the type when fit_text is called.
template <std::size_t N>
void set_text(char (&dest)[N], const char* text) {
    fit_text(dest, text, static_cast<int>(std::strlen(text)));
}

// False, errno set, at the first line that could not be written.
bool show_option_list() {
    clrscr();
    if (dos_printf("--- ZEL ver %s ｺﾏﾝﾄﾞﾗｲﾝ ｵﾌﾟｼｮﾝ一覧 ---\n"_sj, kVersion) < 0) return false;
    for (const char* line : kOptionList)
        if (dos_printf("%s", line) < 0) return false;
    return true;
}

// Ends a run that wrote what was asked for: status 0 only once it has reached standard output,
// else the reason and 255, as for a chosen line that could not be written.
[[noreturn]] void end_after_asked_text(bool written) {
    if (written && standard_output_written()) dos_exit(0);
    const int error = errno;
    write_message(message_text("write error"), system_reason(error));
    dos_exit(255);
}

// An option is picked by its first byte; the rest is its value.
void apply_option(Options& options, const char* option) {
    const char* value = option + 1;
    switch (option[0]) {
        case 'c':
            if (option[1] == 'h') options.highlight_colour = dos_atoi(option + 2);
            if (option[1] == 'l') options.low_colour = dos_atoi(option + 2);
            if (option[1] == 'n') options.normal_colour = dos_atoi(option + 2);
            break;
        case 'd':
            set_text(options.chain_dir, value);
            break;
        case 'e':
            set_text(options.editor_command, value);
            break;
        case 'k':
            options.no_parent_choice = 1;
            break;
        case 'l':
            options.entry_limit = options.list_limit = 30;
            break;
        case 'p':
            options.c_pos = dos_atoi(value);
            break;
        case 't':
            // Typed in the terminal's charset; titles are Shift-JIS.
            set_text(options.title_replacement, argument_to_cp932(value).c_str());
            break;
        case 'w':
            options.parent_line_first = 1;
            break;
        case 'x':
            options.mouse_step_x = dos_atoi(value);
            break;
        case 'y':
            options.mouse_step_y = dos_atoi(value);
            break;
        case 'v':  // the option list, taken only as the first argument
            break;
        default:
            if (option[0] != '\0') report_ignored_option(option);
            break;
    }
}

}  // namespace

void start_up(Menu& menu, int argc, char** argv) {
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    // Without a name the default menu is opened as if it had been named; a failure is never a
    // success.
    std::string default_menu;
    char* named_default[] = {argv[0], nullptr, nullptr};
    if (argc < 2) {
        default_menu = default_menu_or_exit();
        named_default[1] = default_menu.data();
        argc = 2;
        argv = named_default;
    }
    if (argv[1][0] == 'v') end_after_asked_text(show_option_list());
    // The options every Linux command answers; a menu file of such a name is still reached as
    // ./--help, ./-h.
    if (std::strcmp(argv[1], "--help") == 0) end_after_asked_text(show_help());
    if (std::strcmp(argv[1], "--version") == 0)
        end_after_asked_text(dos_printf("zel %s\n", kVersion) >= 0);
    if (std::strcmp(argv[1], "--init") == 0) dos_exit(init_default_menu());
    if (argv[1][0] == '-') {
        report_unknown_option(argv[1]);
        dos_exit(255);
    }
    // Cutting a path would name another file: one that does not fit is one that cannot be opened.
    if (std::strlen(argv[1]) >= sizeof menu.content.data_file) {
        errno = ENAMETOOLONG;
        report_missing_data_file(argv[1]);
        dos_exit(255);
    }
    std::strcpy(menu.content.data_file, argv[1]);
    std::strcpy(menu.options.command_line_file, argv[1]);
    char drive[kMaxDrive], dir[kMaxDir], name[kMaxFile], ext[kMaxExt];
    fnsplit(menu.content.data_file, drive, dir, name, ext);
    std::strcpy(menu.options.chain_dir, drive);
    std::strcat(menu.options.chain_dir, dir);
    menu.options.title_replacement[0] = '\0';
    menu.content.suffix_line[0] = '\0';
    start_machine();
    fep_init();
    for (int k = 2; k < argc; ++k) apply_option(menu.options, argv[k]);
    set_bar_colour(bar_attribute(menu.options.highlight_colour));
    if (read_data(menu.content, menu.options, menu.content.data_file) == DataFile::missing)
        dos_exit(255);
    note_left_behind(menu.content);
}
