// Opening files from a list of paths and listing them in an entry's items.

#include "app/open_items.h"

#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const TItemList& items)
{
    QStringList out;
    for (const TItemRec& item : items)
        out << item.name;
    return out;
}

// The entry's target is the root of m_tree. One file lies in a sub-folder, one directly in the
// root and one in a separate tree, so both relative and full names can turn up in the list.
class OpenItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_entry.TagetDir = m_tree.root();
        m_a = m_tree.write(QStringLiteral("sub/a.dwg"), "a");
        m_b = m_tree.write(QStringLiteral("b.dwg"), "b");
        m_outside = m_other.write(QStringLiteral("c.dwg"), "c");
    }

    // Notes the path before it answers, so attempts that fail are recorded too. The lambda holds
    // this and must not outlive the fixture.
    FileOpener opener(bool result)
    {
        return [this, result](const QString& path) {
            m_opened << path;
            return result;
        };
    }

    TempTree m_tree;
    TempTree m_other;
    TDataRec m_entry;
    QString m_a, m_b, m_outside;
    QStringList m_opened;
};

} // namespace

TEST_F(OpenItems, OpenedFilesGoToTheTopNamedRelativeToTheTarget)
{
    EXPECT_TRUE(OpenAndListItems(m_entry, {m_a, m_outside}, true, false, false, opener(true)));
    EXPECT_EQ(m_opened, (QStringList{m_a, m_outside}));
    // Each opened file goes in front of the one before, so the last path given stands first. The
    // file outside the target keeps its full path.
    EXPECT_EQ(names(m_entry.FileList), (QStringList{m_outside, QStringLiteral("sub/a.dwg")}));
    EXPECT_EQ(m_entry.FileList.front().size, 1);
}

TEST_F(OpenItems, WhatIsListedDependsOnOpeningAndTheFlags)
{
    const struct {
        const char* what;
        bool moveF;
        bool addOnlyF;
        bool opens;
        QStringList opened;
        bool listed;
    } cases[] = {
        {"opened and listed", true, false, true, {m_b}, true},
        {"a file that would not open is not listed", true, false, false, {m_b}, false},
        {"without the move flag the list stays", false, false, true, {m_b}, false},
        {"add only lists without opening", true, true, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the fixture's entry and record, so both are emptied before each call.
        m_entry.FileList.clear();
        m_opened.clear();
        EXPECT_EQ(OpenAndListItems(m_entry, {m_b}, c.moveF, c.addOnlyF, false, opener(c.opens)), c.listed);
        EXPECT_EQ(m_opened, c.opened);
        EXPECT_EQ(m_entry.FileList.size(), c.listed ? 1u : 0u);
    }
}

TEST_F(OpenItems, AMissingFileIsNotListedAndTheListIsTrimmedOnlyWhenAsked)
{
    for (int i = 0; i < 5; ++i)
        m_entry.FileList.push_back(TItemRec{QStringLiteral("old%1.dwg").arg(i), 1, 0});
    m_entry.maxlistc = 3;
    // The missing file adds nothing, and with the trim flag off the list stays at five although
    // maxlistc is 3.
    EXPECT_FALSE(OpenAndListItems(m_entry, {m_tree.path(QStringLiteral("gone.dwg"))}, true, true, false, opener(true)));
    EXPECT_EQ(m_entry.FileList.size(), 5u);
    EXPECT_TRUE(OpenAndListItems(m_entry, {m_b}, true, true, true, opener(true)));
    // With a limit of 3, four items remain: the new one and the three old ones that stood nearest
    // the top. Anyone changing the trimming must keep this count.
    EXPECT_EQ(names(m_entry.FileList), (QStringList{QStringLiteral("b.dwg"), QStringLiteral("old0.dwg"),
                                                    QStringLiteral("old1.dwg"), QStringLiteral("old2.dwg")}));
}
