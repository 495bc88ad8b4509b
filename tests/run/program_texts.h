// The program's own texts as its tests compare them: the option list in Shift-JIS, and the
// UTF-8 that standard output shows of a Shift-JIS text.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "charset/sjis_literal.h"
#include "support/test_support.h"

// The tests of the program's texts run in a UTF-8 locale, whatever the environment running them
// has: set before any test can make the program read its locale.
inline const bool kUtf8Locale = [] {
    setenv("LC_ALL", "C.UTF-8", 1);
    return true;
}();

// What standard output shows of a Shift-JIS text in that locale.
inline std::string printed(std::string text) {
    static_cast<void>(kUtf8Locale);
    return converted(std::move(text), "CP932", "UTF-8");
}

inline const std::string kOptionList =
    "--- ZEL ver 0.22d ｺﾏﾝﾄﾞﾗｲﾝ ｵﾌﾟｼｮﾝ一覧 ---\n"_sj
    " zel FILE.NAME [v][p*][x**][y**][ch*][cl*][cn*][w][e**][d][t**][l][k]\n"
    " FILE.NEME   データーファイルを指定します（必須)\n"_sj
    "           ＊　以下のオプションは、\"/\"や\"-\"を付けず、\n"_sj
    "               半角小文字で指定してください。\n"_sj
    "\n"
    " v      :  ﾊﾞｰｼﾞｮﾝを表示し終了。今のモード\n"_sj
    " p*     :  起動時*番目のデーターを示します。\n"_sj
    " x**/y**:  マウスの感度を調整します。5-100位で調整してください。\n"_sj
    "           デフォルトはx/yとも20です。\n"_sj
    "ch/cl/cn:  表示色の指定ができます。遊んでください。(^^ゞ\n"_sj
    " w      :  子データー選択時に親データーも書き出し、その後に子データーを\n"_sj
    "           書き出します。デフォルトでは、選択データーのみ書き出します。\n"_sj
    " e**    :  左右ボタン同時クリックで、現在のファイルを指定エディタで開きます。\n"_sj
    "　　　　　 　cf.　evzibmj　（dos/v版Vzエディタの場合）\n"_sj
    " d####  :  選択データー中に?***.*** の書き込みが有った場合、\n"_sj
    "           データーファイルを、####****.***に取り替えます。\n"_sj
    "           デフォルトでは、現在のファイルのディレクトリになります。\n"_sj
    "             cf.  de:\\kdt\\zeldat\\ \n"
    " t****  :  タイトル文中の\"$\"を****と置き換えます。\n"_sj
    " l      :  dos/v 800*600モード用　親子共２０アイテムの制限を２９にします。\n"_sj
    " k      :  親アイテムを選択不可とする。\n"_sj;
