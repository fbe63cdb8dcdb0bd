/*
 * Pins down which files and folders a copy job accepts, mostly through tables of inputs and
 * expected answers that run as parameterized tests. A row travels from its table through GetParam
 * into one call of the rule, while its PrintTo and the name generator make failures readable.
 * Rules that look at the disk get a TempTree, and LineRecorder or RecordingReporter is handed to
 * no call, so it has to exist before the call whose output it collects. Some rules overlap: the
 * reserved data file names matter to both IsCopyFile and IsDataFileName, and temporary names to
 * both IsTempFileName and GetFolderFiles.
 */
#include "engine/selection_rules.h"

#include "line_recorder.h"
#include "support/case_name.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/mount.h>

namespace {

// The list is a run of extensions with their dots and no separator, such as ".doc.xls". With
// onlyListed true a file needs a listed extension to be taken; with false a listed extension rules
// it out. An empty list restricts nothing in either mode.
struct FileCase {
    const char* name;
    const char* list;
    bool onlyListed;
    bool expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// its type. Without it a failure would show the struct as raw bytes, pointers included.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name << " [" << c.list << "] " << c.onlyListed;
}

class IsCopyFileTest : public ::testing::TestWithParam<FileCase> { };

TEST_P(IsCopyFileTest, SelectsByExtensionList)
{
    const FileCase& c = GetParam();
    EXPECT_EQ(IsCopyFile(QString::fromUtf8(c.name), QString::fromUtf8(c.list), c.onlyListed), c.expected)
        << c.name << " / " << c.list << " / " << c.onlyListed;
}

// Extensions match whole: "a.xlsx" fails against ".doc.xls" although ".xls" begins it, and "a.do"
// fails against ".doc". A dot followed by another dot or by the end of the list stands for "no
// extension", so ".txt..doc" reads as ".txt", none, ".doc" and covers README. The rows for
// "~$plan.doc" with ".xls" and BackUpData.dat with ".dat" would pass on their extension alone,
// which shows that the name rules override the list.
INSTANTIATE_TEST_SUITE_P(
    Table, IsCopyFileTest,
    ::testing::Values(
        // Lock files: never with a list, always without one.
        FileCase{"~$plan.doc", ".doc", true, false}, FileCase{"~$plan.doc", ".xls", false, false},
        FileCase{"~$plan.doc", "", true, true},
        // The reserved data files, compared with their exact case.
        FileCase{"BackUpData.dat", "", true, false}, FileCase{"SynchroData.dat", "", false, false},
        FileCase{"backupdata.dat", "", true, true}, FileCase{"BackUpData.dat", ".dat", true, false},
        // Letter case of the name, whole extensions only.
        FileCase{"a.DOC", ".doc.xls", true, true}, FileCase{"a.do", ".doc", true, false},
        FileCase{"a.doc", ".do", true, false}, FileCase{"Plan.DWG", ".dwg", true, true},
        FileCase{"Plan.DWG", ".dwg", false, false}, FileCase{"archive.tar.gz", ".gz", true, true},
        FileCase{"archive.tar.gz", ".tar", true, false},
        // The list's last extension, and one that only begins like a listed one.
        FileCase{"a.XLS", ".doc.xls", true, true}, FileCase{"a.xlsx", ".doc.xls", true, false},
        FileCase{"a.xl", ".doc.xls", true, false},
        // Extensions beyond plain letters or longer than most.
        FileCase{"a.ＤＷＧ", ".ｄｗｇ", true, true}, FileCase{"a.ＤＷＧ", ".dwg", true, false},
        FileCase{"a.ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ", ".x.abcdefghijklmnopqrstuvwxyzabcdefghij", true, true},
        // Names without extension.
        FileCase{"README", ".txt", false, true}, FileCase{"README", ".txt", true, false},
        FileCase{"README", ".txt..doc", true, true}, FileCase{"README", ".txt..doc", false, false},
        FileCase{"README", ".txt.", true, true}, FileCase{"README.", ".txt.", true, true},
        // The list is compared as stored (the dialogs store it lower-case).
        FileCase{"a.doc", ".DOC", true, false},
        // Japanese names.
        FileCase{"図面.SLDPRT", ".sldprt", true, true}, FileCase{"図面", "", true, true}),
    [](const auto& info) { return CaseName(info.index, std::string(info.param.name) + " in " + info.param.list); });

// Here names are separated by '|'. The deeper flag picks the list: the first level reads
// firstList, as an include or exclude list according to firstOnlyListed, while deeper levels read
// deeperList, which only excludes.
struct FolderCase {
    const char* name;
    const char* firstList;
    const char* deeperList;
    bool deeper;
    bool firstOnlyListed;
    bool expected;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name << " deeper=" << c.deeper;
}

class IsCopyFolderTest : public ::testing::TestWithParam<FolderCase> { };

TEST_P(IsCopyFolderTest, DecidesDescent)
{
    const FolderCase& c = GetParam();
    TempTree tree;
    const QString name = QString::fromUtf8(c.name);
    // The folder has to exist on disk, because one whose status cannot be read is refused and the
    // rows expecting true would then fail for the wrong reason.
    tree.mkdir(name);
    LineRecorder lines;
    const bool answer = IsCopyFolder(QString::fromUtf8(c.firstList), QString::fromUtf8(c.deeperList), tree.root(),
                                     c.deeper, c.firstOnlyListed, name);
    EXPECT_EQ(answer, c.expected) << c.name;
    // Every refusal is reported once, as a warning that stays out of the log.
    const QString refusal = QStringLiteral("   ** 対象から除外 ** ") + tree.root() + name + QLatin1Char('/');
    if (c.expected) {
        // An accepted folder must stay silent, so a stray line fails the row even when the answer
        // is right.
        EXPECT_TRUE(lines.lines.isEmpty());
    } else {
        // ASSERT rather than EXPECT, since the next lines index the first element and must not run
        // on an empty list.
        ASSERT_EQ(lines.lines.size(), 1);
        EXPECT_EQ(lines.lines[0].text, refusal);
        EXPECT_FALSE(lines.lines[0].log);
    }
}

// The rows for "cad" with "x|y" separate the two levels: at a deeper level the name passes
// although the first list lacks it, and fails once deeperList holds it, even with firstOnlyListed
// true. In the other direction, "cad" at the first level passes although deeperList names it.
// ".cache" is refused despite being listed, so the hidden rule outranks an include list.
INSTANTIATE_TEST_SUITE_P(
    Table, IsCopyFolderTest,
    ::testing::Values(
        // Only-listed first level, whole names without case.
        FolderCase{"CAD", "cad|docs", "", false, true, true}, FolderCase{"cad2", "cad|docs", "", false, true, false},
        FolderCase{"docs", "cad|docs", "", false, true, true}, FolderCase{"other", "cad|docs", "", false, true, false},
        // Exclude mode at the first level.
        FolderCase{"cad", "cad|docs", "", false, false, false}, FolderCase{"cad2", "cad|docs", "", false, false, true},
        // Deeper levels ignore the first-level list and use the deeper one.
        FolderCase{"cad", "x|y", "", true, true, true}, FolderCase{"cad", "x|y", "cad", true, true, false},
        FolderCase{"CAD", "", "old|cad", true, false, false}, FolderCase{"cad", "", "cad", false, false, true},
        // Empty lists put no restriction.
        FolderCase{"anything", "", "", false, true, true},
        // The names of Windows' system folders are users' folders here (an
        // architect's "windows" drawings), and so are names of the system's
        // own trees when they are not the system's.
        FolderCase{"Windows", "windows", "", false, true, true}, FolderCase{"Program Files", "", "", true, false, true},
        FolderCase{"winnt", "", "", false, false, true},
        FolderCase{"Documents and Settings", "", "", true, false, true},
        FolderCase{"windows", "", "windows", true, false, false}, FolderCase{"etc", "", "", false, false, true},
        FolderCase{"proc", "", "", true, false, true},
        // Hidden folders.
        FolderCase{".git", "", "", false, false, false}, FolderCase{".cache", ".cache", "", false, true, false},
        // Japanese names follow the same rules.
        FolderCase{"図面", "図面|資料", "", false, true, true},
        FolderCase{"資料2", "図面|資料", "", false, true, false}),
    [](const auto& info) {
        // GoogleTest needs distinct names within a suite, and the text alone does not give them:
        // "cad in x|y" occurs twice, differing only in the deeper list. The index is passed along
        // to tell such rows apart.
        return CaseName(info.index, std::string(info.param.name) + " in " + info.param.firstList);
    });

// The system's own trees are never entered, and saying so is no matter of
// the warning setting alone: the line enters the log file.
TEST(IsCopyFolder, RefusesTheSystemsOwnTreesWithALoggedLine)
{
    // These are the real folders below the root, and they are only asked about. Both lists are
    // empty and the names are not hidden, so just the system rule can refuse them; the suffix in
    // the line tells this refusal from an ordinary one.
    for (const char* name : {"proc", "sys", "usr", "etc", "dev"}) {
        // A fresh recorder in each round keeps the count at one line per name.
        LineRecorder lines;
        EXPECT_FALSE(IsCopyFolder(QString(), QString(), QStringLiteral("/"), false, false, QString::fromUtf8(name)))
            << name;
        ASSERT_EQ(lines.lines.size(), 1) << name;
        EXPECT_EQ(lines.lines[0].text, QStringLiteral("   ** 対象から除外 ** /") + QString::fromUtf8(name)
                                           + QStringLiteral("/ (ｼｽﾃﾑのﾌｫﾙﾀﾞ)"));
        EXPECT_TRUE(lines.lines[0].log);
    }
}

// A pseudo file system mounted inside a working folder (a chroot's /proc) is
// the system's too, wherever it stands.
TEST(IsCopyFolder, RefusesAPseudoFileSystemInsideAWorkingFolder)
{
    TempTree tree;
    const QString work = tree.mkdir(QStringLiteral("work/chroot/proc"));
    // Mounting comes before the guard below is built, so a failed mount skips the test without
    // trying to unmount anything.
    if (::mount("proc", QFile::encodeName(work).constData(), "proc", 0, nullptr) != 0)
        GTEST_SKIP() << "mounting proc needs the superuser";
    // Locals are destroyed in reverse order, so this unmounts before the TempTree declared above
    // goes away, also when an ASSERT returns early. MNT_DETACH lets the unmount succeed while
    // something still uses the mount.
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{work};
    tree.mkdir(QStringLiteral("work/chroot/home"));
    LineRecorder lines;
    const QString parent = tree.path(QStringLiteral("work/chroot/"));
    // An ordinary folder beside it, looked at first, says nothing about the
    // file system mounted next to it.
    EXPECT_TRUE(IsCopyFolder(QString(), QString(), parent, true, false, QStringLiteral("home")));
    EXPECT_FALSE(IsCopyFolder(QString(), QString(), parent, true, false, QStringLiteral("proc")));
    // Asks about an entry below the mount point, where the parent path already lies inside the
    // pseudo file system. The rule must hold there as well as at the mount point itself.
    EXPECT_FALSE(
        IsCopyFolder(QString(), QString(), parent + QStringLiteral("proc/"), true, false, QStringLiteral("self")));
    // Two refusals give two lines; a third would mean that the accepted "home" folder had been
    // reported.
    ASSERT_EQ(lines.lines.size(), 2);
    EXPECT_TRUE(lines.lines[0].text.endsWith(QStringLiteral(" (ｼｽﾃﾑのﾌｫﾙﾀﾞ)")));
    EXPECT_TRUE(lines.lines[0].log);
}

TEST(IsCopyFolder, RefusesAFolderWhoseStatusCannotBeRead)
{
    TempTree tree;
    LineRecorder lines;
    // Nothing creates "missing", so reading its status fails. The answer is then a refusal with
    // one line, not a silent pass.
    EXPECT_FALSE(IsCopyFolder(QString(), QString(), tree.root(), false, false, QStringLiteral("missing")));
    EXPECT_EQ(lines.lines.size(), 1);
}

// The setting does not suppress the line. It still arrives at the recorder, with show set to
// false, so whoever receives it has to look at that flag.
TEST(IsCopyFolder, WarningFollowsTheWarningSetting)
{
    TempTree tree;
    LineRecorder lines;
    lines.showAll = false;
    EXPECT_FALSE(IsCopyFolder(QString(), QString(), tree.root(), false, false, QStringLiteral(".hidden")));
    ASSERT_EQ(lines.lines.size(), 1);
    EXPECT_FALSE(lines.lines[0].show);
}

// Shared by name rules that need no option beside the name itself.
struct NameCase {
    const char* name;
    bool expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RevisionFolderNameTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(RevisionFolderNameTest, MatchesWholeName)
{
    EXPECT_EQ(IsRevisionFolderName(QString::fromUtf8(GetParam().name)), GetParam().expected) << GetParam().name;
}

// The match covers the whole name and respects case. After "BackUp " a lone digit is too short
// ("BackUp 1" fails, "BackUp 12" passes), and a trailing underscore fails, so "BackUp
// 2024_05_17_2" passes where "BackUp 2024_05_17_" does not.
INSTANTIATE_TEST_SUITE_P(Table, RevisionFolderNameTest,
                         ::testing::Values(NameCase{"BackUp 2024_05_17", true}, NameCase{"BackUp 2024_05_17_2", true},
                                           NameCase{"BackUp 2024_05_17_12", true}, NameCase{"BackUp 12", true},
                                           NameCase{"BackUp 1", false}, NameCase{"backup 2024_05_17", false},
                                           NameCase{"BackUp 2024_05_17 old", false}, NameCase{"BackUp _", false},
                                           NameCase{"BackUp 2024_05_17_", false}, NameCase{"BackUp ", false},
                                           NameCase{"xBackUp 2024_05_17", false}, NameCase{"", false}),
                         [](const auto& info) { return CaseName(info.index, info.param.name); });

// This search in a path is looser than IsRevisionFolderName: "BackUp _" counts here but is
// rejected as a whole name above. The two functions therefore cannot stand in for each other.
TEST(IsInRevisionFolder, FindsThePatternAnywhere)
{
    EXPECT_TRUE(IsInRevisionFolder(QStringLiteral("/rev/docs/BackUp 2024_05_17/a.txt")));
    EXPECT_TRUE(IsInRevisionFolder(QStringLiteral("/rev/BackUp 2024_05_17_1/")));
    EXPECT_TRUE(IsInRevisionFolder(QStringLiteral("/rev/BackUp _/")));
    EXPECT_FALSE(IsInRevisionFolder(QStringLiteral("/rev/backup 2024/")));
    EXPECT_FALSE(IsInRevisionFolder(QStringLiteral("/rev/BackUp x/")));
}

// Case and length both count. The name ending in ".dat.bak" guards against a comparison that looks
// only at the beginning.
TEST(IsDataFileName, ExactNamesOnly)
{
    EXPECT_TRUE(IsDataFileName(QStringLiteral("BackUpData.dat")));
    EXPECT_TRUE(IsDataFileName(QStringLiteral("SynchroData.dat")));
    EXPECT_FALSE(IsDataFileName(QStringLiteral("backupdata.dat")));
    EXPECT_FALSE(IsDataFileName(QStringLiteral("BackUpData.dat.bak")));
}

// Parts and assemblies qualify, drawings do not. "sldprt" without a dot is a bare name and "name."
// has an empty extension, so neither matches.
TEST(IsSolidWorksFile, ByExtensionInAnyCase)
{
    EXPECT_TRUE(IsSolidWorksFile(QStringLiteral("part.SLDPRT")));
    EXPECT_TRUE(IsSolidWorksFile(QStringLiteral("assy.sldasm")));
    EXPECT_FALSE(IsSolidWorksFile(QStringLiteral("drawing.slddrw")));
    EXPECT_FALSE(IsSolidWorksFile(QStringLiteral("sldprt")));
    EXPECT_FALSE(IsSolidWorksFile(QStringLiteral("name.")));
}

// office and numbered switch on two separate groups of patterns, and a name is temporary when a
// group that is switched on matches it.
struct TempCase {
    const char* name;
    bool office;
    bool numbered;
    bool expected;
};

void PrintTo(const TempCase& c, std::ostream* os)
{
    *os << c.name << " " << c.office << c.numbered;
}

class TempFileNameTest : public ::testing::TestWithParam<TempCase> { };

TEST_P(TempFileNameTest, Patterns)
{
    const TempCase& c = GetParam();
    EXPECT_EQ(IsTempFileName(QString::fromUtf8(c.name), c.office, c.numbered), c.expected)
        << c.name << " " << c.office << c.numbered;
}

// "report~(3).doc" belongs to the numbered group, so it is false with office alone and true once
// numbered is on. "BOOK1.XLK" is the reverse. "report~(x).doc" fails with both on because the
// brackets must hold a number, and "x.tmp" with both off shows that nothing matches by default.
INSTANTIATE_TEST_SUITE_P(
    Table, TempFileNameTest,
    ::testing::Values(TempCase{"report~(3).doc", true, false, false}, TempCase{"report~(3).doc", false, true, true},
                      TempCase{"report~(3).doc", true, true, true}, TempCase{"BOOK1.XLK", true, false, true},
                      TempCase{"book1.xlk", true, true, true}, TempCase{"BOOK1.XLK", false, true, false},
                      TempCase{"x.TMP", true, false, true}, TempCase{"old.bak", true, false, true},
                      TempCase{"doc.wbk", true, false, true}, TempCase{"notes.txt~", true, false, true},
                      TempCase{"a.$b", true, false, true}, TempCase{"plan.dwg", true, true, false},
                      TempCase{"report~(x).doc", true, true, false}, TempCase{"x.tmp", false, false, false}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

TEST(EscapeRegexText, EscapesTheSpecialCharacters)
{
    // In these literals two backslashes are one character, so the five characters of a.b*c become
    // seven: a\.b\*c.
    EXPECT_EQ(EscapeRegexText(QStringLiteral("a.b*c")), QStringLiteral("a\\.b\\*c"));
    EXPECT_EQ(EscapeRegexText(QStringLiteral("$()*+-.?[\\]^|")),
              QStringLiteral("\\$\\(\\)\\*\\+\\-\\.\\?\\[\\\\\\]\\^\\|"));
    EXPECT_EQ(EscapeRegexText(QStringLiteral("図面(1)")), QStringLiteral("図面\\(1\\)"));
    EXPECT_EQ(EscapeRegexText(QStringLiteral("plain text")), QStringLiteral("plain text"));
    // A literal line break escape stays as it is.
    EXPECT_EQ(EscapeRegexText(QStringLiteral("a\\r\\nb")), QStringLiteral("a\\r\\nb"));
    // The pair is recognised in upper case too, and its letters are left as written.
    EXPECT_EQ(EscapeRegexText(QStringLiteral("a\\R\\Nb")), QStringLiteral("a\\R\\Nb"));
    // Only the full pair is spared. A backslash before a lone r is ordinary text and gets doubled.
    EXPECT_EQ(EscapeRegexText(QStringLiteral("a\\rb")), QStringLiteral("a\\\\rb"));
    // An escaped text matches itself literally.
    QString error;
    const QString text = QStringLiteral("[draft] v1.2 (final)+");
    EXPECT_TRUE(CheckRegexPattern(EscapeRegexText(text), error)) << qPrintable(error);
}

TEST(CheckRegexPattern, ReportsTheCompilerMessage)
{
    // Starting from a non-empty text makes it visible that the function clears the message itself.
    QString error = QStringLiteral("stale");
    // An empty pattern returns false with an empty message, while a malformed one returns false
    // with text. A caller has to look at both results to tell the two apart.
    EXPECT_FALSE(CheckRegexPattern(QString(), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(CheckRegexPattern(QStringLiteral("^plan.*\\.dwg$"), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(CheckRegexPattern(QStringLiteral("plan(["), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GetFolderFiles, ListsPlainVisibleFilesThatPassTheFilters)
{
    TempTree tree;
    tree.write(QStringLiteral("plan.dwg"), "12345");
    tree.write(QStringLiteral("Plan2.DWG"), "1");
    tree.write(QStringLiteral("notes.txt"), "1");
    tree.write(QStringLiteral("BOOK1.XLK"), "1");
    tree.write(QStringLiteral("plan~(2).dwg"), "1");
    tree.write(QStringLiteral(".hidden.dwg"), "1");
    tree.mkdir(QStringLiteral("sub.dwg"));
    // A link to a file is listed like a file, whereas a folder and a link to a folder are not,
    // even though both carry a ".dwg" name.
    QFile::link(tree.path(QStringLiteral("plan.dwg")), tree.path(QStringLiteral("link.dwg")));
    QFile::link(tree.path(QStringLiteral("sub.dwg")), tree.path(QStringLiteral("dirlink.dwg")));

    // The order of a directory listing is not fixed, so names are sorted before comparison. The
    // sort respects case, which puts "Plan2.DWG" ahead of "link.dwg".
    auto names = [](const TItemList& list) {
        QStringList out;
        for (const TItemRec& r : list)
            out << r.name;
        out.sort();
        return out;
    };

    TItemList all;
    // The last argument drops temporary names: BOOK1.XLK and plan~(2).dwg are missing here and the
    // latter returns below, where it is false.
    GetFolderFiles(tree.path(QStringLiteral("*.*")), all, true, QString(), true);
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("Plan2.DWG"), QStringLiteral("link.dwg"),
                                       QStringLiteral("notes.txt"), QStringLiteral("plan.dwg")}));

    TItemList filtered;
    // The expression ignores case, as "^plan" also takes "Plan2.DWG". The anchor keeps out the
    // other names, such as link.dwg.
    GetFolderFiles(tree.path(QStringLiteral("*.*")), filtered, true, QStringLiteral("^plan"), false);
    EXPECT_EQ(names(filtered),
              (QStringList{QStringLiteral("Plan2.DWG"), QStringLiteral("plan.dwg"), QStringLiteral("plan~(2).dwg")}));
    const auto plan = std::find_if(filtered.begin(), filtered.end(),
                                   [](const TItemRec& r) { return r.name == QLatin1String("plan.dwg"); });
    // Stops before the iterator is dereferenced if the file was not found. The expected size of 5
    // is the length of "12345".
    ASSERT_NE(plan, filtered.end());
    EXPECT_EQ(plan->size, 5);
    EXPECT_GT(plan->lastWrite, 0);

    // The list is appended to, not replaced.
    GetFolderFiles(tree.path(QStringLiteral("*.txt")), filtered, false, QString(), false);
    // Three entries from the filtered call plus notes.txt make four.
    EXPECT_EQ(filtered.size(), 4u);
    EXPECT_EQ(filtered.back().name, QStringLiteral("notes.txt"));
}

TEST(GetFolderFiles, MissingFolderAndBadPattern)
{
    TempTree tree;
    RecordingReporter reporter;
    TItemList list;
    GetFolderFiles(tree.path(QStringLiteral("nowhere/*.*")), list, true, QString(), true);
    EXPECT_TRUE(list.empty());
    // Checked before the second call because the reporter accumulates: a missing folder is silent,
    // a bad pattern is not.
    EXPECT_TRUE(reporter.messages.isEmpty());
    // With a file present, the empty list below is due to the bad pattern and not to an empty
    // folder.
    tree.write(QStringLiteral("a.txt"), "1");
    GetFolderFiles(tree.path(QStringLiteral("*.*")), list, true, QStringLiteral("(["), true);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("Error:SL008")});
}

} // namespace
