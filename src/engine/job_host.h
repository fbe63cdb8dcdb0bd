#pragma once

#include "engine/data_rec.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// Answers of a job's confirmation box (the values the stored dialog results
// use).
inline constexpr qint16 mrYes = 6;
inline constexpr qint16 mrNo = 7;
inline constexpr qint16 mrYesToAll = 10;

// Where the job thread meets the window. Every call is made from the job
// thread. The main window puts a relay (TWindowThreadHost) in between, so
// the window's data (log buffer, item lists, entry stamps, progress bar) is
// only ever changed on its own thread: the calls that answer something
// (askConfirm, runPathCheck, showMessage) return once the window thread has
// done them; the calls that only inform (lines, progress, items, stamps,
// trims) are queued in order and return at once, so the window may show them
// a little after the job made them, but never out of order. A host used
// without the relay (tests, batch runs) does each call on the job thread.
class TJobHost {
public:
    virtual ~TJobHost() = default;

    // A log line and a text appended to the last line. show: the line is
    // drawn in the log pane; log: it enters the log file.
    virtual void reportLine(const QString& text, bool show, bool log) = 0;
    virtual void reportLineEnd(const QString& text, bool show, bool log) = 0;
    // A confirmation box with Yes, No and Yes to all; returns mrYes, mrNo or
    // mrYesToAll.
    virtual qint16 askConfirm(const QString& text) = 0;
    // Advances the progress bar by one.
    virtual void stepProgress() = 0;
    // Enters a file at the top of the entry's item list; the item's name is
    // prefix (its folder relative to the target folder) + item.name.
    virtual void addItem(int index, const TItemRec& item, const QString& prefix) = 0;
    // The entry's copy completed: its last-backup stamp becomes now.
    virtual void markBackUpDone(int index) = 0;
    // Trims the entry's item list to its maximum length when the list shows
    // the newest items first.
    virtual void trimItemList(int index) = 0;
    // Runs a path check on the window thread and returns its answer.
    virtual bool runPathCheck(const std::function<bool()>& check) { return check(); }
    // An unexpected failure in a job step, shown as a message box.
    virtual void showMessage(const QString& text);
    // A system sound (the kinds of SoundBeep). Sounds are played by the
    // window thread: the desktop's sound call is not made from a job thread.
    virtual void soundBeep(int kind);
};

// A host that draws nothing and answers No: for benchmarks and batch runs.
class TNullJobHost : public TJobHost {
public:
    void reportLine(const QString&, bool, bool) override { }
    void reportLineEnd(const QString&, bool, bool) override { }
    qint16 askConfirm(const QString&) override { return mrNo; }
    void stepProgress() override { }
    void addItem(int, const TItemRec&, const QString&) override { }
    void markBackUpDone(int) override { }
    void trimItemList(int) override { }
    void showMessage(const QString&) override { }
    void soundBeep(int) override { }
};
