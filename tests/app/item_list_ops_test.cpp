#include "app/item_list_ops.h"

#include <gtest/gtest.h>

namespace {

TItemRec item(const char* name, qint64 size = 1)
{
    return TItemRec{QString::fromUtf8(name), size, 0};
}

QStringList names(const TItemList& list)
{
    QStringList out;
    for (const TItemRec& i : list)
        out << i.name;
    return out;
}

} // namespace

TEST(AddItemTo, PutsNewestFirstAndDropsEarlierEqualName)
{
    TItemList list;
    AddItemTo(list, item("a.dwg"), QStringLiteral("sub/"));
    AddItemTo(list, item("b.dwg"), QString());
    AddItemTo(list, item("A.DWG", 7), QStringLiteral("SUB/"));
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("SUB/A.DWG"), QStringLiteral("b.dwg")}));
    EXPECT_EQ(list.front().size, 7);
}

TEST(AddItemTo, LooksOnlyAtTheFirst51AndStopsAt1000)
{
    TItemList list;
    AddItemTo(list, item("old.dwg"), QString());
    for (int i = 0; i < 51; ++i)
        AddItemTo(list, item(QStringLiteral("f%1").arg(i).toUtf8().constData()), QString());
    AddItemTo(list, item("old.dwg"), QString());
    EXPECT_EQ(list.size(), 53u); // the old one was beyond the first 51 and stays
    while (list.size() < 1000)
        list.push_back(item("x"));
    EXPECT_FALSE(AddItemTo(list, item("new"), QString()));
    EXPECT_EQ(list.size(), 1000u);
}

TEST(ItemMarkerName, FirstColumnOfEveryGroupWinsOverLaterColumns)
{
    Tfilttext filters;
    filters[3 * 0 + 1] = QStringLiteral(".dwg"); // group 0, second text
    filters[3 * 4 + 0] = QStringLiteral("plan"); // group 4, first text
    filters[3 * 6 + 2] = QStringLiteral(".pdf");
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("sub/PLAN.dwg")), QStringLiteral("bit6"));
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("x.DWG")), QStringLiteral("bit2"));
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("x.pdf")), QStringLiteral("bit8"));
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("x.txt")), QString());
}

TEST(ItemPaths, RemoveAndRenameByFullPath)
{
    TDataRec entry;
    entry.TagetDir = QStringLiteral("/w/");
    entry.FileList = {item("sub/a.dwg"), item("/other/b.dwg")};
    EXPECT_TRUE(RenameItemPath(entry, QStringLiteral("/W/SUB/A.DWG"), QStringLiteral("/w/sub/c.dwg")));
    EXPECT_EQ(entry.FileList[0].name, QStringLiteral("sub/c.dwg"));
    EXPECT_TRUE(RemoveItemByPath(entry, QStringLiteral("/other/b.dwg")));
    EXPECT_FALSE(RemoveItemByPath(entry, QStringLiteral("/other/b.dwg")));
    EXPECT_EQ(names(entry.FileList), QStringList{QStringLiteral("sub/c.dwg")});
    TrimItemList(entry.FileList, 0);
    EXPECT_TRUE(entry.FileList.empty());
}
