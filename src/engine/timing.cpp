/*
 * Changes the program's delays from a text, usable through an environment variable, so that
 * whatever the text does not validly set keeps the value passed in.
 */
#include "engine/timing.h"

#include <QStringList>

#include <utility>

TTiming TimingFromText(const QString& text, TTiming t)
{
    // The pointers lead into t, the function's own copy, so writing through them changes the
    // result and not the caller's object.
    const std::pair<const char*, int*> delays[] = {
        {"startCopyMs", &t.startCopyMs},         {"startCopyAfterErrorMs", &t.startCopyAfterErrorMs},
        {"taskCloseWaitMs", &t.taskCloseWaitMs}, {"closeCopyStartMs", &t.closeCopyStartMs},
        {"closeCopyEndMs", &t.closeCopyEndMs},   {"changeSettleMs", &t.reading.changeSettleMs},
        {"maxAgeMs", &t.reading.maxAgeMs},
    };
    bool ok = false;
    const int all = text.trimmed().toInt(&ok);
    if (ok) {
        // A lone negative number changes nothing, and the text is not tried as pairs.
        if (all >= 0) {
            for (const auto& d : delays)
                *d.second = all;
        }
        return t;
    }
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = part.left(eq).trimmed();
        const int value = part.mid(eq + 1).trimmed().toInt(&ok);
        if (!ok || value < 0)
            continue;
        // Unknown names match nothing, and a repeated name keeps its last valid value:
        // "maxAgeMs=5,maxAgeMs=-1" gives 5.
        for (const auto& d : delays) {
            if (name == QLatin1String(d.first))
                *d.second = value;
        }
    }
    return t;
}

TTiming TimingFromEnvironment(TTiming defaults)
{
    if (!qEnvironmentVariableIsSet("PARVELL_TEST_TIMING"))
        return defaults;
    return TimingFromText(qEnvironmentVariable("PARVELL_TEST_TIMING"), defaults);
}
