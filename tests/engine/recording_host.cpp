/*
 * Records what a job hands to its host in lists and counters that a test reads afterwards. One
 * mutex guards the recording, as calls may come from several threads, while the callbacks supplied
 * from outside run after it is released.
 */
#include "recording_host.h"

void RecordingHost::reportLine(const QString& text, bool show, bool logF)
{
    {
        QMutexLocker lock(&mutex);
        allLines << text;
        lineThreads << QThread::currentThread();
        log.ReportLine(text, show, logF);
    }
    // Called without the lock: QMutex is not recursive, so a callback that used texts() would
    // otherwise deadlock.
    if (onLine)
        onLine(text);
}

void RecordingHost::reportLineEnd(const QString& text, bool show, bool logF)
{
    QMutexLocker lock(&mutex);
    allLines << text;
    log.ReportLineEnd(text, show, logF);
}

qint16 RecordingHost::askConfirm(const QString& text)
{
    QMutexLocker lock(&mutex);
    questions << text;
    // The reply is whatever the test preset, mrYes by default.
    return answer;
}

void RecordingHost::stepProgress()
{
    QMutexLocker lock(&mutex);
    ++progressSteps;
}

void RecordingHost::addItem(int index, const TItemRec& item, const QString& prefix)
{
    QMutexLocker lock(&mutex);
    items.append({index, prefix + item.name, item.size});
}

void RecordingHost::markBackUpDone(int index)
{
    QMutexLocker lock(&mutex);
    stamped << index;
}

void RecordingHost::trimItemList(int index)
{
    QMutexLocker lock(&mutex);
    trimmed << index;
}

bool RecordingHost::runPathCheck(const std::function<bool()>& check)
{
    {
        QMutexLocker lock(&mutex);
        ++pathChecks;
    }
    // The check runs on the calling thread, and its result is passed on unchanged.
    return check();
}

void RecordingHost::showMessage(const QString& text)
{
    QMutexLocker lock(&mutex);
    messages << text;
}

QStringList RecordingHost::texts() const
{
    QMutexLocker lock(&mutex);
    return allLines;
}

QStringList RecordingHost::matching(const QString& fragment) const
{
    QStringList out;
    // Takes no lock itself, since texts() does so and returns a copy to loop over.
    for (const QString& t : texts())
        if (t.contains(fragment))
            out << t;
    return out;
}

void RecordingHost::soundBeep(int kind)
{
    QMutexLocker lock(&mutex);
    beeps << kind;
    beepThreads << QThread::currentThread();
    // Zero means the sound came before the first question.
    questionsBeforeBeep << int(questions.size());
}
