/*
 * Checks a copy's target folder; the "/" test turns down empty and relative paths before the disk
 * is asked.
 */
#include "app/item_target_folder.h"

#include "platform/messages.h"

#include <QFileInfo>

bool CheckItemTargetFolder(const QString& folder)
{
    if (folder.startsWith(QLatin1Char('/')) && QFileInfo(folder).isDir())
        return true;
    MessageOK(QStringLiteral("対象ﾌｫﾙﾀﾞが見つかりません。ｺﾋﾟｰは行いません。\r"
                             "「ﾌﾟﾛﾊﾟﾃｨ...」で対象ﾌｫﾙﾀﾞを設定してください。"));
    return false;
}
