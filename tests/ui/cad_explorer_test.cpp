// Handing a file to the CAD tool's file manager: the tool is looked for
// below a temporary applications folder, started with the file as its one
// argument, and the search box stops the search.

#include "ui/cad_explorer.h"

#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/case_name.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/search_dir_info_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The last message expected in every row that does not start the tool, whether the search failed,
// was stopped or the start itself failed.
const QString NotFound = QStringLiteral("SolidWorks Explorer が見つかりません。");

// Reads the argument file the stand-in tool writes, waiting for it a while.
QStringList toolArguments(const QString& file)
{
    // Declared outside the lambda so that the content of the last successful look is still there
    // for the split below.
    QByteArray bytes;
    // The script creates the file with one printf and appends the end mark with a second, so a
    // look in between can find it incomplete. Only the mark shows that all arguments are there.
    const bool written = WaitUntil(
        [&] {
            QFile out(file);
            bytes = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
            return bytes.endsWith("\n--end--\n");
        },
        10000, 20);
    // A readable entry instead of an empty list makes the caller's comparison fail with the reason
    // in its output.
    if (!written)
        return {QStringLiteral("<the tool was not started>")};
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Drops the end mark and the empty piece after the final newline: "1\n/a b\n--end--\n" splits
    // into four pieces, and the first two, "1" and "/a b", remain.
    return lines.mid(0, lines.size() - 2);
}

enum class Stop { None, Button, Esc };

struct StartCase {
    const char* what;
    const char* toolAt; // folder of the tool below the applications folder; nullptr = none
    bool executable;    // whether the tool can be started
    bool searchAllowed; // AppAutoSearchF
    const char* stored; // SolidWorksPath before ("@tool" = the tool's folder)
    Stop stop;
    bool started;
    // "non" is expected where no tool folder was settled on, be it not found, not allowed to
    // search or stopped. A tool that is found but fails to start still has its folder stored.
    const char* storedAfter; // "@tool" = the tool's folder
};

// GoogleTest finds this through the namespace of StartCase and prints the row's description
// instead of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.what;
}

class CadExplorerStart : public ProgramFixture, public ::testing::WithParamInterface<StartCase> {
protected:
    void SetUp() override
    {
        m_root = m_tree.mkdir(QStringLiteral("opt"));
        // The root is set through a free function and outlasts the fixture, so TearDown has to
        // clear it for later tests.
        SetCadSearchRoot(m_root);
        m_output = m_tree.path(QStringLiteral("arguments.txt"));
        // A known text beforehand, so that the file's path on the clipboard afterwards can only
        // come from this start.
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        SetCadSearchRoot(QString());
        m_state.settings = TSystemSettings();
    }

    // A stand-in for the tool that writes its arguments, one a line.
    QString installTool(const QString& folder, bool executable)
    {
        // The script writes the argument count first and then each argument on its own line, as
        // printf repeats its format. A path split at its blanks would therefore show as a count
        // above 1.
        const QString path =
            m_tree.write(QStringLiteral("opt/") + folder + QStringLiteral("SolidWorksExplorer.exe"),
                         QByteArray("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '") + QFile::encodeName(m_output)
                             + "'\nprintf -- '--end--\\n' >> '" + QFile::encodeName(m_output) + "'\n");
        // Without this step the file can still be found by its name, but the system refuses to run
        // it.
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return m_root + folder;
    }

    TempTree m_tree;
    QString m_root;
    QString m_output;
    RecordingReporter m_reporter;
};

TEST_P(CadExplorerStart, FindsStartsOrSaysItCannot)
{
    const StartCase& c = GetParam();
    const QString toolFolder = c.toolAt ? installTool(QString::fromUtf8(c.toolAt), c.executable) : QString();
    // The tool's folder lies in a temporary tree and is known only at run time, so the table holds
    // "@tool" and this puts the real path in its place.
    auto resolve = [&](const char* text) {
        return QString::fromUtf8(text) == QLatin1String("@tool") ? toolFolder : QString::fromUtf8(text);
    };
    // A reference, so the path that StartCadExplorer stores in m_state.settings is visible to the
    // checks below.
    TSystemSettings& settings = m_state.settings;
    settings.AppAutoSearchF = c.searchAllowed;
    settings.SolidWorksPath = resolve(c.stored);
    // A file name with blanks and quotes reaches the tool as one argument.
    const QString file = m_tree.write(QStringLiteral("work/bracket \"left\" 1.SLDPRT"), "part");

    bool boxSeen = false;
    QString boxTitle;
    // Queued before the call because StartCadExplorer returns only after the search is over; the
    // shot fires from the event handling that runs while the box is up.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TSearchDirInfoForm*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxSeen = true;
        boxTitle = box->windowTitle();
        if (c.stop == Stop::Button)
            box->stopButton()->click();
        else if (c.stop == Stop::Esc)
            QTest::keyClick(box, Qt::Key_Escape);
    });
    const bool started = StartCadExplorer(nullptr, m_state.settings, file);
    // If no box came up, the shot may still be waiting. It has to run here, where it finds no box
    // and returns, because its lambda refers to locals of this test.
    QCoreApplication::processEvents();

    EXPECT_EQ(started, c.started);
    EXPECT_EQ(settings.SolidWorksPath, resolve(c.storedAfter));
    // The box is expected only when searching is allowed and the stored folder does not already
    // hold the tool. "/no/such/folder/" with searching allowed gives true, "@tool" gives false.
    const bool searched = c.searchAllowed && !(c.stored == QLatin1String("@tool") && c.toolAt);
    EXPECT_EQ(boxSeen, searched);
    if (boxSeen) {
        EXPECT_EQ(boxTitle, QStringLiteral("Parvell"));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the search box was left open";
    if (c.started) {
        // The count "1" followed by the unchanged path proves that blanks and quotes did not split
        // the name.
        EXPECT_EQ(toolArguments(m_output), (QStringList{QStringLiteral("1"), file}));
        EXPECT_EQ(QApplication::clipboard()->text(), file);
        EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
    } else {
        EXPECT_FALSE(QFileInfo::exists(m_output));
        // Ends the test here on an empty list, since last() below needs at least one message.
        ASSERT_FALSE(m_reporter.messages.isEmpty());
        EXPECT_EQ(m_reporter.messages.last(), NotFound);
        // A tool found but not startable says so first.
        EXPECT_EQ(m_reporter.messages.size(), c.toolAt && !c.executable && c.stop == Stop::None ? 2 : 1);
    }
}

// Ends in a slash because installTool appends the program's name directly. The same tool under
// "Tools/" is expected not to be found.
const char* const Vendor = "SOLIDWORKS Corp/SOLIDWORKS Explorer/";

// Test names may hold only letters, digits and underscores and must be unique, so CaseName builds
// them from the row's index and its free text.
INSTANTIATE_TEST_SUITE_P(
    Table, CadExplorerStart,
    ::testing::Values(
        StartCase{"never searched, search not allowed", Vendor, true, false, "", Stop::None, false, "non"},
        StartCase{"found in the vendor folders", Vendor, true, true, "", Stop::None, true, "@tool"},
        StartCase{"not found under Tools", "Tools/", true, true, "", Stop::None, false, "non"},
        StartCase{"non searches again", Vendor, true, true, "non", Stop::None, true, "@tool"},
        StartCase{"a stored folder is used without a search", Vendor, true, false, "@tool", Stop::None, true, "@tool"},
        StartCase{"a stored folder that is gone searches", Vendor, true, true, "/no/such/folder/", Stop::None, true,
                  "@tool"},
        StartCase{"stopped by the button", Vendor, true, true, "", Stop::Button, false, "non"},
        StartCase{"stopped by Esc", Vendor, true, true, "", Stop::Esc, false, "non"},
        StartCase{"found but cannot be started", Vendor, false, true, "", Stop::None, false, "@tool"}),
    [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(SearchDirInfoForm, LayoutAndTexts)
{
    TSearchDirInfoForm box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Parvell"));
    EXPECT_EQ(box.size(), QSize(347, 62));
    EXPECT_EQ(box.textLabel()->text(), QStringLiteral("ｲﾝｽﾄｰﾙされているｱﾌﾟﾘｹｰｼｮﾝを調べています..."));
    EXPECT_EQ(box.textLabel()->font().pixelSize(), 16);
    EXPECT_EQ(box.stopButton()->text(), QStringLiteral("中止(&Z)"));
    EXPECT_EQ(box.stopButton()->toolTip(), QStringLiteral("作業を中止します"));
    EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);

    // Esc asks for the stop once; the box stays until the search closes it.
    int asked = 0;
    QObject::connect(&box, &TSearchDirInfoForm::stopRequested, [&asked] { ++asked; });
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    // A second request after Esc must not emit the signal again, so the count stays at 1.
    box.stopButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(box.stopRequest());
    EXPECT_TRUE(box.isVisible());
}

} // namespace
