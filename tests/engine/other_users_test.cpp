// Other users on the same machine: a folder shared with them must give them
// no way into the files or the identity of the user whose copies run. The
// superuser sets the scene and the job runs as an ordinary user (the
// victim); another ordinary user owns what is planted. Both are numeric ids
// with no entry in the user list.
#include "engine/job_thread.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Serves as the group id too, so the two users share neither user nor group and meet each other's
// files only through the permissions for others.
constexpr uid_t Victim = 46101;
constexpr uid_t Other = 46102;

// Runs the rest of a scope with another effective user and group (no extra
// groups); the superuser is taken back at its end.
class ActingAs final {
public:
    // Groups are dropped and the group id is changed while the process is still the superuser,
    // since after the last call it may no longer do either. Only the effective ids change; the
    // real and saved ones stay 0, which is what lets the destructor return.
    explicit ActingAs(uid_t id)
    {
        m_groups.resize(size_t(::getgroups(0, nullptr)));
        ::getgroups(int(m_groups.size()), m_groups.data());
        EXPECT_EQ(::setgroups(0, nullptr), 0);
        EXPECT_EQ(::setresgid(gid_t(-1), gid_t(id), gid_t(-1)), 0);
        EXPECT_EQ(::setresuid(uid_t(-1), id, uid_t(-1)), 0);
    }
    // Takes the steps in reverse: the user id comes back first, because restoring the groups needs
    // the superuser's rights.
    ~ActingAs()
    {
        ::setresuid(uid_t(-1), 0, uid_t(-1));
        ::setresgid(gid_t(-1), 0, gid_t(-1));
        ::setgroups(m_groups.size(), m_groups.data());
    }
    // A copy would restore the superuser a second time, possibly in the middle of another scope.
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

private:
    // The supplementary groups found at the start, saved before they are cleared.
    std::vector<gid_t> m_groups;
};

// Declared by the test and not by run(), so counters and messages remain after the job has been
// destroyed.
struct JobRun {
    RecordingHost host;
    TJobState state;
};

// Sets the mode last, because changing the owner can clear the set-user-ID and set-group-ID bits
// that some tests depend on.
void own(const QString& path, uid_t id, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chown(native.constData(), id, gid_t(id)), 0) << native.constData();
    ASSERT_EQ(::chmod(native.constData(), mode), 0) << native.constData();
}

struct stat statOf(const QString& path)
{
    // Zeroed first, so a failed call gives defined values. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    struct stat st { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << qPrintable(path);
    return st;
}

// Default time of every planted file, so two files planted without a time of their own match in
// it.
const QDateTime Older(QDate(2024, 5, 1), QTime(9, 0));

class OtherUsers : public ::testing::Test {
public:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running, so without the superuser
        // these tests are reported as skipped and not as failed.
        if (::geteuid() != 0)
            GTEST_SKIP() << "two other users need the superuser to set the scene";
        // The victim reaches its folders through the temporary tree.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.root()).constData(), 0755), 0);
        target = tree.mkdir(QStringLiteral("target"));
        own(target, Victim, 0755);
        shared = tree.mkdir(QStringLiteral("shared"));
        // Anyone may create files here, although the folder belongs to the victim.
        own(shared, Victim, 0777);
        // Only a path at this point. The job creates the folder, unless a test needs it earlier
        // and makes it first.
        mirror = shared + QStringLiteral("mirror/");
        rev = tree.mkdir(QStringLiteral("rev"));
        own(rev, Victim, 0755);
        settings.RecycleDeleteF = false;
    }

    // The common starting point is a mirror copy with subfolders and no snapshots; tests switch on
    // what they need in their own copy.
    TDataRec entry() const
    {
        TDataRec e;
        e.BackUpName = QStringLiteral("図面");
        e.TagetDir = target;
        e.MirrorPath = mirror;
        e.RevisionPath = rev;
        e.RevisionCopyF = false;
        e.MirroringF = true;
        e.MirrorDelF = true;
        e.SubFoldercopyF = true;
        e.ExttaisyoF = true;
        return e;
    }

    // The job as the victim.
    void run(JobRun& r, const TDataRec& e, TbackUpState state = TbackUpState::stBackUP,
             const TSycCopyParam& p = TSycCopyParam{})
    {
        // Declared before the job, so it is destroyed after it and the job's own clean-up still
        // runs as the victim. When run() returns, the test is the superuser again and can inspect
        // everything.
        ActingAs victim(Victim);
        r.state.BeginJob();
        r.state.YesToAllF = true;
        TBackUpJobThread job(state, false, false, p, TDeleteFolderParam{}, r.host, {e}, 0, settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    // A file written by the superuser and given to owner.
    QString plant(const QString& relative, const QByteArray& content, uid_t owner, mode_t mode,
                  const QDateTime& time = Older)
    {
        const QString path = tree.write(relative, content);
        // Has to follow the write, which sets the time to now. Changing owner and mode afterwards
        // leaves the modification time alone.
        TempTree::setModified(path, time);
        own(path, owner, mode);
        return path;
    }

    // Whether the other user can read the file.
    static bool otherReads(const QString& path)
    {
        // Really opens the file instead of reading its mode, so a closed folder anywhere above it
        // counts too. A missing file also gives false, so callers have to make sure that it
        // exists.
        ActingAs other(Other);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }

    TempTree tree;
    QString target;
    QString shared;
    QString mirror;
    QString rev;
    TJobSettings settings;
};

// --- Set-user-ID programs -------------------------------------------------

class SetIdBits : public OtherUsers, public ::testing::WithParamInterface<mode_t> { };

TEST_P(SetIdBits, NeverTravelOntoTheVictimsCopies)
{
    // The other user's program in the victim's shared working folder.
    own(target, Victim, 0777);
    plant(QStringLiteral("target/tool"), "#!/bin/sh\n", Other, GetParam());
    TDataRec e = entry();
    // Adds a snapshot to the mirror copy, so both kinds of copy are checked in one run.
    e.RevisionCopyF = true;
    JobRun r;
    run(r, e);
    ASSERT_EQ(r.state.ErrorCount, 0) << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    QStringList copies{mirror + QStringLiteral("tool")};
    for (const QString& snapshot : QDir(rev).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copies << rev + snapshot + QStringLiteral("/tool");
    // One mirror copy and exactly one snapshot. Without this check a run that made no snapshot
    // would pass the loop below unnoticed.
    ASSERT_EQ(copies.size(), 2);
    for (const QString& copy : copies) {
        const struct stat st = statOf(copy);
        // The copy belongs to the victim, so a set-user-ID bit on it would let anyone run the
        // other user's program with the victim's identity.
        EXPECT_EQ(st.st_uid, Victim) << qPrintable(copy);
        // The mask covers set-user-ID, set-group-ID and the sticky bit: 04755 has to arrive as
        // 0755.
        EXPECT_EQ(st.st_mode & 07000, 0u) << qPrintable(copy) << " " << std::oct << st.st_mode;
        EXPECT_EQ(st.st_mode & 0777, GetParam() & 0777) << qPrintable(copy);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SetIdBits,
                         ::testing::Values(mode_t(04755), mode_t(02755), mode_t(06755), mode_t(01755)),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                             // Turns the three special bits into one digit: 04755 shifted right by
                             // 9 is 4, which gives Mode4755.
                             return "Mode" + std::to_string((info.param >> 9) & 7) + "755";
                         });

// --- Private folders ------------------------------------------------------

TEST_F(OtherUsers, PrivateFoldersStayPrivateInMirrorSnapshotsAndSyncCopies)
{
    const QString notes = tree.mkdir(QStringLiteral("target/notes"));
    own(notes, Victim, 0700);
    const QString team = tree.mkdir(QStringLiteral("target/notes/team"));
    own(team, Victim, 0750);
    // The file itself is readable by everyone, so the mode 0700 of its folder is all that protects
    // it. A copy in a folder with a wider mode would be open.
    plant(QStringLiteral("target/notes/diary.txt"), "private", Victim, 0644);
    plant(QStringLiteral("target/notes/team/plan.txt"), "team only", Victim, 0644);
    TDataRec e = entry();
    e.RevisionCopyF = true;
    JobRun r;
    run(r, e);
    ASSERT_EQ(r.state.ErrorCount, 0) << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();

    const QString sync = shared + QStringLiteral("sync/");
    {
        ActingAs victim(Victim);
        // Created as the victim, so that the sync job, which runs as the same user, may write into
        // it.
        ASSERT_TRUE(QDir().mkpath(sync));
    }
    TSycCopyParam p;
    p.cRecindex = 0;
    p.cOpcopyNo = 1;
    p.cPath1 = target;
    p.cPath2 = sync;
    p.cSubFolderCopyF = true;
    p.cExttaisyoF = true;
    JobRun s;
    run(s, e, TbackUpState::stManualSycCopy, p);
    ASSERT_EQ(s.state.ErrorCount, 0) << s.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();

    // Snapshots of a subfolder lie in a folder of the same name below rev, so rev/notes/ and the
    // dated folder inside it both have to be private.
    QStringList privateCopies{mirror + QStringLiteral("notes/"), sync + QStringLiteral("notes/"),
                              rev + QStringLiteral("notes/")};
    for (const QString& snapshot :
         QDir(rev + QStringLiteral("notes/")).entryList({QStringLiteral("BackUp *")}, QDir::Dirs))
        privateCopies << rev + QStringLiteral("notes/") + snapshot + QLatin1Char('/');
    // Three fixed folders and one snapshot. This also guarantees that last() below is the
    // snapshot.
    ASSERT_EQ(privateCopies.size(), 4);
    for (const QString& folder : privateCopies)
        EXPECT_EQ(statOf(folder).st_mode & 0777, 0700u) << qPrintable(folder);
    // Each folder keeps its own mode: team stays 0750 and does not take the 0700 of its parent.
    for (const QString& folder : {mirror + QStringLiteral("notes/team/"), sync + QStringLiteral("notes/team/")})
        EXPECT_EQ(statOf(folder).st_mode & 0777, 0750u) << qPrintable(folder);
    // Needed because otherReads() would also be false for a copy that was not made.
    EXPECT_TRUE(QFileInfo::exists(mirror + QStringLiteral("notes/diary.txt")));
    EXPECT_FALSE(otherReads(mirror + QStringLiteral("notes/diary.txt")));
    EXPECT_FALSE(otherReads(sync + QStringLiteral("notes/diary.txt")));
    EXPECT_FALSE(otherReads(privateCopies.last() + QStringLiteral("diary.txt")));
}

// --- Look-alikes in a shared destination ---------------------------------

struct LookAlikeCase {
    const char* name;
    // Has to be as long as the source, 12 bytes, so that size does not tell the two files apart.
    QByteArray planted;
};

class LookAlike : public OtherUsers, public ::testing::WithParamInterface<LookAlikeCase> { };

// A move deletes the source once its copy is in place. A file of another user at the destination
// must not pass for that copy, even with equal contents, since its owner can still change or
// remove it.
TEST_P(LookAlike, NeverLetsAMoveDeleteTheSource)
{
    TDataRec e = entry();
    e.MirrorDelF = false;
    e.ZoubunDelF = true;
    const QString source = plant(QStringLiteral("target/budget.xls"), "real figures", Victim, 0644);
    {
        ActingAs victim(Victim);
        ASSERT_TRUE(QDir().mkpath(mirror));
    }
    // Opened after creation, because the umask can take permissions away from a folder made by
    // mkpath().
    own(mirror, Victim, 0777);
    // Same name, size and time, planted by the other user.
    const QString planted = plant(QStringLiteral("shared/mirror/budget.xls"), GetParam().planted, Other, 0666);
    JobRun r;
    run(r, e);
    EXPECT_EQ(TempTree::read(source), QByteArray("real figures"));
    EXPECT_EQ(r.state.DeletedFileCount, 0);
    // The job must say once that it kept the source, so the user learns why the file was not
    // moved.
    EXPECT_EQ(r.host.matching(QStringLiteral("はｺﾋﾟｰ先のﾌｧｲﾙと一致しないため削除しませんでした")).size(), 1);
    // The planted file is still the other user's, so it was not replaced by a copy of the
    // victim's.
    EXPECT_EQ(statOf(planted).st_uid, Other);
}

INSTANTIATE_TEST_SUITE_P(Plants, LookAlike,
                         ::testing::Values(LookAlikeCase{"OtherContents", "fake figures"},
                                           LookAlikeCase{"SameContents", "real figures"}),
                         [](const ::testing::TestParamInfo<LookAlikeCase>& info) {
                             return std::string(info.param.name);
                         });

// The victim's own move, with nobody else around, still moves.
TEST_F(OtherUsers, AMoveOfTheVictimsOwnFilesDeletesTheSources)
{
    TDataRec e = entry();
    // The same two settings as in the look-alike test, so only the file at the destination makes
    // the difference. It shows that moves are not simply refused altogether.
    e.MirrorDelF = false;
    e.ZoubunDelF = true;
    const QString source = plant(QStringLiteral("target/budget.xls"), "real figures", Victim, 0644);
    JobRun r;
    run(r, e);
    EXPECT_EQ(r.state.ErrorCount, 0) << r.host.matching(QStringLiteral("Error:")).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(TempTree::read(mirror + QStringLiteral("budget.xls")), QByteArray("real figures"));
    // Created by the job, so it belongs to the victim, unlike the planted files above.
    EXPECT_EQ(statOf(mirror + QStringLiteral("budget.xls")).st_uid, Victim);
}

} // namespace
