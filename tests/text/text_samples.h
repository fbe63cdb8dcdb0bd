#pragma once

#include "text/char_code.h"

#include <QString>

#include <ostream>

// A Japanese paragraph long enough for the code-page detector to judge.
inline QString JapaneseSample()
{
    return QStringLiteral(
        "バックアップの設定を確認してください。対象フォルダの中にある図面とモデルのファイルは、"
        "毎日の作業が終わったあとで自動的にコピーされます。古いフォルダは指定した日数を過ぎると"
        "削除されますので、必要なデータは別の場所に保存しておいてください。\r\n"
        "同期コピーでは二つのフォルダの内容をそろえます。ファイルの日付が新しいほうが残ります。\r\n"
        "エラーが出たときはログファイルを開いて、メッセージの内容を確かめてからもう一度実行してください。\r\n");
}

// Codes print as numbers in test failures.
inline void PrintTo(TCharCode code, std::ostream* os)
{
    *os << "TCharCode " << int(code);
}
