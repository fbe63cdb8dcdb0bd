#include "ui/cad_explorer.h"

#include "app/system_settings.h"
#include "engine/cad_tool_search.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/search_dir_info_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

const QString DefaultSearchRoot = QStringLiteral("/opt/");

QString& searchRoot()
{
    static QString root = DefaultSearchRoot;
    return root;
}

bool searchRunning = false;

// A stored tool folder counts only as an absolute path to a real folder:
// "non" or a relative leftover must never be looked up in the working folder.
bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

QString CadSearchRoot()
{
    return searchRoot();
}

void SetCadSearchRoot(const QString& folder)
{
    searchRoot() = folder.isEmpty() ? DefaultSearchRoot : folder;
}

void SearchCadExplorer(QWidget* parent, TSystemSettings& settings, const QString& startFolder)
{
    settings.SolidWorksPath = CadToolNotFound;
    if (!settings.AppAutoSearchF)
        return;

    // The box takes the input for its lifetime, so no command of the window
    // can run (or close the window) while the search waits in its loop.
    TSearchDirInfoForm box(parent);
    box.setWindowModality(Qt::ApplicationModal);
    std::atomic_bool stop{false};
    QEventLoop loop;
    QObject::connect(&box, &TSearchDirInfoForm::stopRequested, &loop, [&stop] { stop.store(true); });
    box.show();
    QCoreApplication::processEvents();

    QString found;
    std::unique_ptr<QThread> walker(QThread::create([&] { found = FindCadExplorer(startFolder, stop); }));
    QObject::connect(walker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    walker->start();
    loop.exec();
    // The walk reads the stop after every entry, so it ends promptly.
    walker->wait();
    if (!found.isEmpty())
        settings.SolidWorksPath = found;
}

bool StartCadExplorer(QWidget* parent, TSystemSettings& settings, const QString& path)
{
    if (searchRunning)
        return false;
    if (!isExistingFolder(settings.SolidWorksPath)) {
        searchRunning = true;
        SearchCadExplorer(parent, settings, CadSearchRoot());
        searchRunning = false;
    }
    bool started = false;
    if (settings.SolidWorksPath != CadToolNotFound) {
        const QString program = CadExplorerIn(settings.SolidWorksPath);
        if (!program.isEmpty()) {
            if (!path.isEmpty())
                CopyTextToClipboard(path);
            // The path goes to the tool as one argument of its argument
            // list: no quoting is needed and none can be broken out of.
            started = OpenWithApp(program, path);
        }
    }
    if (!started)
        MessageOK(QStringLiteral("SolidWorks Explorer が見つかりません。"));
    return started;
}
