/*
 * Checks how small stored files are read: which encodings are understood, what is refused, and how
 * much is read. The first tests feed the same two name and time entries through several byte forms
 * and look them up again. The next group puts a pipe, a link to one, a folder or a socket under
 * each reader's file name and runs the reader on a thread of its own, so that one that blocks can
 * be noticed and released. The last tests cover links, the size limit and memory use. Each test
 * works in its own temporary folder.
 */
#include "engine/backup_data_file.h"
#include "engine/sync_copy.h"
#include "platform/stored_file.h"
#include "platform/system_error.h"

#include "qt_print.h"
#include "support/temp_tree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct EncodingCase {
    const char* label;
    QByteArray bytes;
};

class DataFileEncoding : public ::testing::TestWithParam<EncodingCase> { };

// Every form a stored data file may take reads as the same two entries.
TEST_P(DataFileEncoding, ReadsNamesAndTimes)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("BackUpData.dat"), GetParam().bytes);
    TBackUpDataFile file;
    ASSERT_TRUE(file.load(path));
    // The raw content is the file's bytes as stored, byte order mark included, not the decoded
    // text.
    EXPECT_EQ(file.raw(), GetParam().bytes);
    QString time;
    bool hasTime = false;
    ASSERT_TRUE(file.find(QStringLiteral("図面.dwg"), time, hasTime));
    EXPECT_TRUE(hasTime);
    EXPECT_EQ(time, QStringLiteral("45429.5"));
    // Stored as "b.txt": names are found in any letter case.
    ASSERT_TRUE(file.find(QStringLiteral("b.TXT"), time, hasTime));
    EXPECT_EQ(time, QStringLiteral("45000.25"));
    EXPECT_FALSE(file.find(QStringLiteral("c.txt"), time, hasTime));
}

QByteArray utf16(const QString& text, bool bigEndian)
{
    // The byte order mark comes first; it tells the reader which byte of each pair is the high
    // one.
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        // Each 16-bit unit is split in two: U+56F3 becomes 56 F3 in big-endian order and F3 56 in
        // little-endian order.
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Names and times alternate line by line, so these four lines are two entries.
const QString Text = QStringLiteral("図面.dwg\r\n45429.5\r\nb.txt\r\n45000.25\r\n");

// One case also drops the final break, so the last time is ended by the end of the file alone.
INSTANTIATE_TEST_SUITE_P(
    Forms, DataFileEncoding,
    ::testing::Values(
        EncodingCase{"utf8 bom crlf", QByteArray("\xEF\xBB\xBF") + Text.toUtf8()},
        EncodingCase{"no bom", Text.toUtf8()},
        EncodingCase{"lf only", QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
        EncodingCase{"cr only no final break",
                     QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).chopped(1).toUtf8()},
        EncodingCase{"utf16 le", utf16(Text, false)}, EncodingCase{"utf16 be", utf16(Text, true)}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) {
        std::string name = info.param.label;
        // Test names may hold only letters, digits and underscores, so "utf8 bom crlf" becomes
        // "utf8_bom_crlf". The cast is needed because isalnum is undefined for negative values.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DataFile, EncodingRoundTrips)
{
    // The lines are kept as text, so a time written with a comma must come back unchanged.
    const QStringList lines{QStringLiteral("a.txt"), QStringLiteral("45429,5"), QStringLiteral("図面.dwg"),
                            QStringLiteral("45429.25")};
    const QByteArray bytes = EncodeDataFileLines(lines);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("45429.25\r\n"));
    TempTree tree;
    TBackUpDataFile file;
    ASSERT_TRUE(file.load(tree.write(QStringLiteral("d"), bytes)));
    EXPECT_EQ(file.lines(), lines);
}

TEST(DataFile, MissingFileIsNotLoaded)
{
    TempTree tree;
    TBackUpDataFile file;
    EXPECT_FALSE(file.load(tree.path(QStringLiteral("BackUpData.dat"))));
    QString time;
    bool hasTime = true;
    // A lookup after a failed load is allowed and simply finds nothing.
    EXPECT_FALSE(file.find(QStringLiteral("a"), time, hasTime));
}

// --- Something other than a regular file under a stored file's name ------

struct StoredReader {
    // Used in the test's name, so only characters allowed there.
    const char* label;
    const char* name;
    // Reads the stored file of the folder; true when it was taken as read.
    std::function<bool(const QString& folder)> read;
};

// Readers report success in different ways; each lambda reduces that to one bool. The file name is
// joined straight to the folder, which therefore has to end with a slash.
const StoredReader StoredReaders[] = {
    {"data_file", "BackUpData.dat",
     [](const QString& folder) {
         TBackUpDataFile file;
         return file.load(folder + QStringLiteral("BackUpData.dat"));
     }},
    {"hand_over_file", "SynchroData.dat", [](const QString& folder) { return ReadHandOverFile(folder).present; }},
    {"settings_file", "Parvell.ini",
     [](const QString& folder) {
         QByteArray data;
         return ReadStoredFile(folder + QStringLiteral("Parvell.ini"), data);
     }},
};

enum class Stand { Pipe, LinkToPipe, Folder, Socket };

void PrintTo(Stand s, std::ostream* os)
{
    *os << int(s);
}

// Indexed by the value of Stand, so the order must be the same as in the enum.
const char* const StandNames[] = {"pipe", "link_to_pipe", "folder", "socket"};

// Joins both labels, as in "data_file_pipe".
std::string standInCaseName(const ::testing::TestParamInfo<std::tuple<int, Stand>>& info)
{
    return std::string(StoredReaders[std::get<0>(info.param)].label) + "_" + StandNames[int(std::get<1>(info.param))];
}

class StoredFileStandIn : public ::testing::TestWithParam<std::tuple<int, Stand>> { };

// A pipe under the name once held the job in open() for ever, waiting for a
// writer: every reader must answer at once that there is nothing to read.
TEST_P(StoredFileStandIn, IsNeitherOpenedNorWaitedFor)
{
    const StoredReader& reader = StoredReaders[std::get<0>(GetParam())];
    TempTree tree;
    const QString folder = tree.root();
    const QByteArray path = QFile::encodeName(folder + QString::fromUtf8(reader.name));
    // Only the link case creates this pipe. In the others nothing is there.
    const QByteArray pipe = QFile::encodeName(tree.path(QStringLiteral("pipe")));
    switch (std::get<1>(GetParam())) {
    case Stand::Pipe:
        ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
        break;
    case Stand::LinkToPipe:
        ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
        ASSERT_EQ(::symlink(pipe.constData(), path.constData()), 0);
        break;
    case Stand::Folder:
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        break;
    case Stand::Socket: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address field is a short fixed array. Strictly less leaves room for the closing
        // zero, which the empty initialiser has already put there.
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Binding creates the entry in the folder, and it stays there after the descriptor is
        // closed.
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(s);
        break;
    }
    }
    // Runs on another thread because a blocking open can't be given a time limit from within.
    auto reading = std::async(std::launch::async, [&] { return reader.read(folder); });
    // A reader caught in open() is let go by a writer, so the test ends
    // either way.
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Opening for writing without blocking succeeds only if a reader is waiting, and that lets
        // the reader go. Otherwise it fails at once, so trying both paths does no harm.
        for (const QByteArray& fifo : {path, pipe}) {
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        // The destructor of a future from std::async waits for its thread anyway, so the reader
        // has to be released before the test can leave.
        reading.wait();
        FAIL() << reader.label << " waited on the pipe";
    }
    EXPECT_FALSE(reading.get()) << reader.label;
    // Whatever stood there is left as it was.
    struct stat st { };
    // lstat looks at the entry itself; stat would follow the link and miss that the link was gone.
    EXPECT_EQ(::lstat(path.constData(), &st), 0);
}

// Three readers with four kinds of entry make twelve tests. The range follows the array's size, so
// a new reader is covered by adding it there.
INSTANTIATE_TEST_SUITE_P(Readers, StoredFileStandIn,
                         ::testing::Combine(::testing::Range(0, int(std::size(StoredReaders))),
                                            ::testing::Values(Stand::Pipe, Stand::LinkToPipe, Stand::Folder,
                                                              Stand::Socket)),
                         standInCaseName);

TEST(StoredFile, ARegularFileAndALinkToOneAreRead)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("Parvell.ini"), "[System]\r\n");
    // Links as such are accepted; what counts is the kind of file they lead to.
    ASSERT_TRUE(QFile::link(path, tree.path(QStringLiteral("link.ini"))));
    for (const QString& name : {QStringLiteral("Parvell.ini"), QStringLiteral("link.ini")}) {
        QByteArray data;
        EXPECT_TRUE(ReadStoredFile(tree.path(name), data)) << name.toStdString();
        EXPECT_EQ(data, QByteArray("[System]\r\n"));
    }
}

// Files up to the limit are read whole, in several steps when large; one
// byte more is refused as too big.
TEST(StoredFile, IsReadWholeUpToItsLimit)
{
    constexpr qint64 Limit = 200 * 1024;
    const struct {
        qint64 size;
        // The edge is exact: 204800 bytes are read, 204801 are not. An empty file counts as read.
        bool read;
    } cases[] = {{0, true}, {10, true}, {Limit, true}, {Limit + 1, false}, {3 * Limit, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempTree tree;
        const QByteArray content(qsizetype(c.size), 'x');
        const QString path = tree.write(QStringLiteral("Parvell.ini"), content);
        // Filled beforehand to show that a refused read empties the buffer instead of leaving old
        // content in it.
        QByteArray data("left over");
        EXPECT_EQ(ReadStoredFile(path, data, Limit), c.read);
        EXPECT_EQ(data, c.read ? content : QByteArray());
        if (!c.read) {
            // The error code tells a file that is too big from one that can't be read.
            EXPECT_EQ(LastSystemError(), EFBIG);
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A small settings file is read under an address-space limit that leaves
// room for its reading, not for the whole 64 MB limit set aside at once.
TEST(StoredFile, ASmallFileIsReadWithLittleMemoryToSpare)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("Parvell.ini"), "[System]\r\n");
    // The memory limit can't be tried in the test process itself without hitting later tests, so a
    // child process takes it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first number in statm is the size of the whole address space in pages.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // Exit codes tell the outcomes apart: 3 for a failed set-up, 2 for an exception such as
        // failed allocation, 1 for a wrong result, 0 for success. _exit leaves without running the
        // exit handlers copied from the parent.
        if (pages <= 0)
            ::_exit(3);
        // What is in use already plus 32 MB: 100000 pages of 4096 bytes would give 409600000 +
        // 33554432 bytes.
        const rlim_t room = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(32) << 20);
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        bool ok = false;
        try {
            QByteArray data;
            ok = ReadStoredFile(path, data) && data == QByteArray("[System]\r\n");
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

} // namespace
