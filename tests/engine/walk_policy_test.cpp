#include "engine/walk_policy.h"

#include "platform/temp_file.h"
#include "support/temp_tree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The verdict of every entry of folder, by raw name; folders that come back
// Descend are also asked whether the rules admit them.
std::map<std::string, std::string> verdicts(const TWalkPolicy& policy, const QString& folder)
{
    static const char* const Names[] = {"skip", "descend", "link", "unusable", "unreadable", "not a file", "file"};
    std::map<std::string, std::string> seen;
    DirReader dir(folder);
    while (dir.next()) {
        const std::string raw = dir.rawName();
        if (TWalkPolicy::ownTemp(dir)) {
            seen[raw] = "own";
            continue;
        }
        const DirReader::Kind kind = dir.kind();
        const QString name = dir.name();
        if (kind == DirReader::Kind::Folder || kind == DirReader::Kind::LinkToFolder) {
            const TWalkVerdict v = policy.folder(dir, kind, name);
            seen[raw] = Names[int(v)];
            if (v == TWalkVerdict::Descend && !policy.admits(folder, name, false, &dir, true))
                seen[raw] = "not admitted";
            continue;
        }
        struct stat st { };
        seen[raw] = Names[int(policy.file(dir, kind, name, st))];
    }
    return seen;
}

} // namespace

// One folder holding one entry of every kind the walks tell apart.
class WalkPolicyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.write(QStringLiteral("t/plan.dwg"), "x");
        tree.write(QStringLiteral("t/notes.tmp"), "x");
        tree.write(QStringLiteral("t/sub/a.dwg"), "x");
        tree.mkdir(QStringLiteral("t/BackUp 2024_01_02"));
        tree.mkdir(QStringLiteral("t/～work"));
        temp = OwnTempName("plan.dwg").toStdString();
        tree.write(QStringLiteral("t/") + QString::fromStdString(temp), "partial");
        t = QFile::encodeName(tree.path(QStringLiteral("t/")));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(tree.path(QStringLiteral("t/sub"))).constData(), (t + "sublink").constData()),
            0);
        ASSERT_EQ(::symlink((t + "nowhere").constData(), (t + "dangling.dwg").constData()), 0);
        ::close(::open((t + "bad\xff.dwg").constData(), O_WRONLY | O_CREAT, 0644));
        ASSERT_EQ(::mkdir((t + "bad\xfe").constData(), 0755), 0);
    }

    // Names that are not text are removed by their bytes: the temporary
    // folder's own clean-up cannot name them.
    void TearDown() override
    {
        ::unlink((t + "bad\xff.dwg").constData());
        ::rmdir((t + "bad\xfe").constData());
    }

    TempTree tree;
    QByteArray t;
    std::string temp;
};

TEST_F(WalkPolicyTest, SortsEveryKindOfEntryAsEveryWalkDoes)
{
    TWalkRules rules;
    rules.extList = QStringLiteral(".dwg");
    rules.extOnlyListedF = true;
    rules.descendF = true;

    struct Case {
        bool waveDashF;
        std::map<std::string, std::string> want;
    };
    const Case cases[] = {
        {true,
         {{"plan.dwg", "file"},
          {"notes.tmp", "skip"},
          {"sub", "descend"},
          {"BackUp 2024_01_02", "skip"},
          {"～work", "descend"},
          {temp, "own"},
          {"sublink", "link"},
          {"dangling.dwg", "not a file"},
          {"bad\xff.dwg", "unusable"},
          {"bad\xfe", "unusable"}}},
        // The backup walk without the incremental copy leaves "～" folders out.
        {false,
         {{"plan.dwg", "file"},
          {"notes.tmp", "skip"},
          {"sub", "descend"},
          {"BackUp 2024_01_02", "skip"},
          {"～work", "not admitted"},
          {temp, "own"},
          {"sublink", "link"},
          {"dangling.dwg", "not a file"},
          {"bad\xff.dwg", "unusable"},
          {"bad\xfe", "unusable"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveDashF);
        EXPECT_EQ(verdicts(TWalkPolicy(rules, c.waveDashF), tree.path(QStringLiteral("t/"))), c.want);
    }

    // Without subfolders no folder is visited, links included.
    rules.descendF = false;
    const auto flat = verdicts(TWalkPolicy(rules), tree.path(QStringLiteral("t/")));
    for (const char* folder : {"sub", "～work", "sublink", "bad\xfe"})
        EXPECT_EQ(flat.at(folder), "skip") << folder;
}

// The reading ahead goes down exactly where the walk would: into real,
// admitted folders with text names, never into links.
TEST_F(WalkPolicyTest, TheReadingAheadGoesDownWhereTheWalkDoes)
{
    TWalkRules rules;
    rules.descendF = true;
    std::vector<std::string> down;
    DirReader dir(tree.path(QStringLiteral("t/")));
    const TWalkPolicy policy(rules, false);
    while (dir.next()) {
        if (policy.goesDown(dir, tree.path(QStringLiteral("t/")), false))
            down.push_back(dir.rawName());
    }
    EXPECT_EQ(down, std::vector<std::string>{"sub"});
}
