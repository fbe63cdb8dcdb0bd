#pragma once

#include "engine/job_host.h"
#include "engine/job_log.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <functional>

// A job host that records every hand-over on the calling thread, with the
// job log behind it so LogLines fills as in the program. onLine, when set,
// runs for every line (a test uses it to act in the middle of a job).
class RecordingHost final : public TJobHost, public TLogPane {
public:
    struct Item {
        int index;
        QString name; // prefix + item name
        qint64 size;
    };

    RecordingHost() : log(this) { }

    void reportLine(const QString& text, bool show, bool logF) override;
    void reportLineEnd(const QString& text, bool show, bool logF) override;
    qint16 askConfirm(const QString& text) override;
    void stepProgress() override;
    void addItem(int index, const TItemRec& item, const QString& prefix) override;
    void markBackUpDone(int index) override;
    void trimItemList(int index) override;
    bool runPathCheck(const std::function<bool()>& check) override;
    void showMessage(const QString& text) override;
    void soundBeep(int kind) override;

    // TLogPane: the rows the pane would show.
    void beginDraw(const QString& text) override { paneRows << text; }
    void endDraw(const QString& text) override
    {
        if (paneRows.isEmpty())
            paneRows << QString();
        paneRows.last() += text;
    }

    // Every line text handed over (shown or not), in order.
    QStringList texts() const;
    bool has(const QString& text) const { return texts().contains(text); }
    int count(const QString& text) const { return int(texts().count(text)); }
    // Lines containing the fragment.
    QStringList matching(const QString& fragment) const;

    mutable QMutex mutex;
    TJobLog log;
    QStringList paneRows;
    QStringList allLines;
    QList<Item> items;
    QList<int> stamped;
    QList<int> trimmed;
    QStringList questions;
    QStringList messages;
    // The thread of every line hand-over.
    QList<QThread*> lineThreads;
    // Sounds played, each with the thread it was played on, and what had
    // been asked before it (the sound comes before its question).
    QList<int> beeps;
    QList<QThread*> beepThreads;
    QList<int> questionsBeforeBeep;
    int progressSteps = 0;
    int pathChecks = 0;
    qint16 answer = mrYes;
    std::function<void(const QString&)> onLine;
};
