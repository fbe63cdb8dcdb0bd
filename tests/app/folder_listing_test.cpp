// The browse dialog's listing of a folder: which files it shows, the name
// filter in its plain and expression forms, and the order.

#include "app/folder_listing.h"
#include "engine/name_filter.h"

#include "support/temp_tree.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the listing, so tests of the sort order can compare the result directly.
QStringList names(const TItemList& items)
{
    QStringList out;
    for (const TItemRec& item : items)
        out << item.name;
    return out;
}

// Takes its own copy, so a temporary can be passed and the caller's list stays as it was. The
// filter tests sort both sides this way and so depend on which files are found, not on the
// listing's order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A folder of names the filter cases pick from.
class FilterFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names come in rival pairs that tell a literal match from an expression: "a.b" as an
        // expression also finds "axb.txt", and "a{2}" as an expression finds "aa.txt" rather than
        // "a{2}.txt".
        for (const char* name : {"a.b.txt", "axb.txt", "x(1).doc", "REPORT.doc", "report~(3).doc", "a{2}.txt", "aa.txt",
                                 "plan$1.dwg", "c++.txt", "図面.dwg"})
            m_tree.write(QString::fromUtf8(name), "x");
    }

    // Expects a pattern already made by NameFilterPattern, not the text as typed; the listing
    // itself does not know which of the two forms it came from.
    QStringList listed(const QString& pattern)
    {
        return sorted(names(ListFolderItems(m_tree.root(), pattern, namesort, false).items));
    }

    TempTree m_tree;
};

} // namespace

// Typed text with a special meaning in expressions must lose it on the way to the pattern. "[" and
// "\" alone would not even compile as expressions; as plain text they are accepted and simply
// match no file here.
TEST_F(FilterFolder, PlainTextsMatchLiterallyAnywhereIgnoringCase)
{
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"",
         {"REPORT.doc", "a.b.txt", "a{2}.txt", "aa.txt", "axb.txt", "c++.txt", "plan$1.dwg", "report~(3).doc",
          "x(1).doc", "図面.dwg"}},
        {"a.b", {"a.b.txt"}},
        {"(1)", {"x(1).doc"}},
        {"report", {"REPORT.doc", "report~(3).doc"}},
        {"~(3)", {"report~(3).doc"}},
        {"a{2}", {"a{2}.txt"}},
        {"{2", {"a{2}.txt"}},
        {"$1", {"plan$1.dwg"}},
        {"c++", {"c++.txt"}},
        {"図面", {"図面.dwg"}},
        {"[", {}},
        {"\\", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString pattern;
        QString error;
        ASSERT_TRUE(NameFilterPattern(QString::fromUtf8(c.typed), false, pattern, error));
        EXPECT_TRUE(error.isEmpty());
        QStringList expected;
        for (const QString& name : c.expected)
            expected << name;
        EXPECT_EQ(listed(pattern), sorted(expected));
    }
}

// The same function with the flag set passes the text on as an expression. "a{2}" now means two
// letters a, so it finds "aa.txt" and not "a{2}.txt", and "\.doc$" finds "REPORT.doc" as well
// because case is still ignored.
TEST_F(FilterFolder, ExpressionsAreTakenAsTheyAreOrRefusedWithTheCompilersMessage)
{
    const struct {
        const char* typed;
        bool valid;
        QStringList expected;
    } cases[] = {
        {"^a.b", true, {"a.b.txt", "axb.txt"}},
        {"\\.doc$", true, {"REPORT.doc", "report~(3).doc", "x(1).doc"}},
        {"a{2}", true, {"aa.txt"}},
        {"", true, {}},
        {"(", false, {}},
        {"[a-", false, {}},
        {"*.txt", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Preset so that a refused expression can be seen to leave the caller's pattern untouched,
        // with only the error text filled in.
        QString pattern = QStringLiteral("unchanged");
        QString error;
        EXPECT_EQ(NameFilterPattern(QString::fromUtf8(c.typed), true, pattern, error), c.valid);
        if (!c.valid) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(pattern, QStringLiteral("unchanged"));
        } else if (!c.expected.isEmpty()) {
            EXPECT_EQ(listed(pattern), sorted(c.expected));
        }
    }
}

// A tilde counts only at the end of the name: "draft~" is left out, while "report~(3).doc" stays.
// "book1.XLK" shows that the extensions are compared without regard to case, and "sub/inner.dwg"
// that subfolders are not entered.
TEST(FolderListing, LeavesOutFoldersHiddenFilesAndOfficeTemporaries)
{
    TempTree tree;
    for (const char* name :
         {"plan.dwg", ".hidden", "x.tmp", "book1.XLK", "a.bak", "letter.wbk", "draft~", "report~(3).doc"})
        tree.write(QString::fromUtf8(name), "x");
    tree.mkdir(QStringLiteral("sub"));
    tree.write(QStringLiteral("sub/inner.dwg"), "x");
    const TFolderListing listing = ListFolderItems(tree.root(), QString(), namesort, false);
    EXPECT_FALSE(listing.failed);
    EXPECT_EQ(names(listing.items), (QStringList{QStringLiteral("plan.dwg"), QStringLiteral("report~(3).doc")}));
}

// Sizes of 1, 3 and 2 bytes for old, mid and new make the two orders differ: by time new, mid,
// old, and by size, largest first, mid, new, old.
TEST(FolderListing, SortsNewestFirstAndAgainWithoutReading)
{
    TempTree tree;
    const QDateTime now = QDateTime::currentDateTime();
    TempTree::setModified(tree.write(QStringLiteral("old.dwg"), "1"), now.addDays(-3));
    TempTree::setModified(tree.write(QStringLiteral("new.dwg"), "22"), now.addDays(-1));
    TempTree::setModified(tree.write(QStringLiteral("mid.dwg"), "333"), now.addDays(-2));
    TFolderListing listing = ListFolderItems(tree.root(), QString(), timesort, false);
    EXPECT_EQ(names(listing.items),
              (QStringList{QStringLiteral("new.dwg"), QStringLiteral("mid.dwg"), QStringLiteral("old.dwg")}));
    // With the file gone from the disk, a sort that read the folder again would lose "mid.dwg". It
    // must stay, because sorting works on the items already held.
    QFile::remove(tree.path(QStringLiteral("mid.dwg")));
    SortFolderListing(listing, sizesort, true);
    EXPECT_EQ(names(listing.items),
              (QStringList{QStringLiteral("mid.dwg"), QStringLiteral("new.dwg"), QStringLiteral("old.dwg")}));
}

TEST(FolderListing, AMissingFolderListsNothingAndAStopRequestGivesUp)
{
    TempTree tree;
    EXPECT_TRUE(ListFolderItems(tree.path(QStringLiteral("gone/")), QString(), timesort, false).items.empty());
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("f%1.txt").arg(i), "x");
    // The flag is set before the call, so the listing has to look at it before it keeps a first
    // item. The result is then marked as stopped, which tells it apart from an empty folder.
    const std::atomic_bool stop{true};
    const TFolderListing listing = ListFolderItems(tree.root(), QString(), timesort, false, &stop);
    EXPECT_TRUE(listing.stopped);
    EXPECT_TRUE(listing.items.empty());
}
