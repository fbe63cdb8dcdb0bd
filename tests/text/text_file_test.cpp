/*
 * Checks that text survives the way through a file in the Japanese and Unicode codes, and what
 * happens at the edges. LoadTextFile uses its code and count arguments in both directions: cdAuto
 * asks for detection while another code is taken as given, and afterwards they hold the code used
 * and the number of bytes read. SaveTextFile encodes the text, writes a mark if the code has one
 * and returns false on failure. Because a load overwrites both arguments, tests set them again
 * before the next call.
 */
#include "text/text_file.h"

#include "support/case_name.h"
#include "support/temp_tree.h"
#include "text_samples.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iterator>

namespace {

// For tests that do not need the byte count: it is passed by value, so the number read is dropped.
// The default of -1 reads the whole file.
QString Load(const QString& path, TCharCode& code, qint64 count = -1)
{
    return LoadTextFile(path, code, count);
}

struct RoundTripCase {
    TCharCode code;
    TCharCode detected; // what automatic detection names for the saved file
};

// The code's name as in TCharCode, without "cd".
const char* CodeName(TCharCode code)
{
    // Indexed by the enum's value, so the order must follow TCharCode. A code added in the middle
    // there needs its name at the same place here, or the later names shift.
    static const char* const names[] = {"Auto",     "SJis",      "UTF_16LE_BOM", "UTF_16LE", "UTF_16BE_BOM",
                                        "UTF_16BE", "UTF_8_BOM", "UTF_8",        "UTF_7",    "JIS",
                                        "EUC",      "BIN",       "Null"};
    return code < std::size(names) ? names[code] : "unknown";
}

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << CodeName(c.code);
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(RoundTripTest, SavedTextLoadsBackWithTheCodeGivenAndDetected)
{
    TempTree tree;
    const QString path = tree.path("sample.txt");
    const QString text = JapaneseSample() + QStringLiteral("Folder C:\\Work\\図面 100% done.\r\n");
    ASSERT_TRUE(SaveTextFile(path, text, GetParam().code));

    TCharCode given = GetParam().code;
    qint64 count = -1;
    EXPECT_EQ(LoadTextFile(path, given, count), text);
    EXPECT_EQ(given, GetParam().code);
    // The count is in file bytes and includes any mark, although the mark is not part of the text.
    EXPECT_EQ(count, QFileInfo(path).size());

    TCharCode detected = cdAuto;
    const QString autoText = Load(path, detected);
    EXPECT_EQ(detected, GetParam().detected);
    // Where detection names another code, as for UTF-7, the text was decoded differently and need
    // not match.
    if (detected == GetParam().code) {
        EXPECT_EQ(autoText, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RoundTripTest,
                         ::testing::Values(RoundTripCase{cdSJis, cdSJis}, RoundTripCase{cdUTF_16LE_BOM, cdUTF_16LE_BOM},
                                           RoundTripCase{cdUTF_16LE, cdUTF_16LE},
                                           RoundTripCase{cdUTF_16BE_BOM, cdUTF_16BE_BOM},
                                           RoundTripCase{cdUTF_16BE, cdUTF_16BE},
                                           RoundTripCase{cdUTF_8_BOM, cdUTF_8_BOM}, RoundTripCase{cdUTF_8, cdUTF_8},
                                           RoundTripCase{cdUTF_7, cdSJis}, // UTF-7 is 7-bit text to the detector
                                           RoundTripCase{cdJIS, cdJIS}, RoundTripCase{cdEUC, cdEUC}),
                         [](const auto& info) { return CaseName(info.index, CodeName(info.param.code)); });

TEST(LoadTextFile, EmptyFileIsShiftJisWithoutText)
{
    TempTree tree;
    TCharCode code = cdAuto;
    qint64 count = -1;
    EXPECT_EQ(LoadTextFile(tree.write("empty.txt", QByteArray()), code, count), QString());
    // With no bytes to judge by, detection settles on Shift-JIS. A file that cannot be read gives
    // cdNull instead, which is how callers tell the two apart.
    EXPECT_EQ(code, cdSJis);
    EXPECT_EQ(count, 0);
}

TEST(LoadTextFile, MarksNeedTheirFullLength)
{
    TempTree tree;
    TCharCode code = cdAuto;
    // The two mark bytes alone are enough to name the code, and they leave no text.
    EXPECT_EQ(Load(tree.write("ff.txt", QByteArray("\xFF\xFE")), code), QString());
    EXPECT_EQ(code, cdUTF_16LE_BOM);

    code = cdAuto;
    // 30 42 is U+3042 with the high byte first; read the other way round it would be another
    // character.
    EXPECT_EQ(Load(tree.write("fe.txt", QByteArray("\xFE\xFF\x30\x42")), code), QStringLiteral("あ"));
    EXPECT_EQ(code, cdUTF_16BE_BOM);

    // The last load stored its result here. Without the reset, the next one would take that as a
    // given code and detect nothing.
    code = cdAuto;
    Load(tree.write("efbb.txt", QByteArray("\xEF\xBB")), code);
    // Two of the three mark bytes do not count as a mark. Which code is chosen instead is left
    // open.
    EXPECT_NE(code, cdUTF_8_BOM);

    code = cdAuto;
    EXPECT_EQ(Load(tree.write("bom.txt", QByteArray("\xEF\xBB\xBFok")), code), QStringLiteral("ok"));
    EXPECT_EQ(code, cdUTF_8_BOM);
}

TEST(LoadTextFile, ControlByteAfterTheFirstMarksBinaryButKeepsTheText)
{
    TempTree tree;
    TCharCode code = cdAuto;
    // The escape byte at index 2 changes only the reported code; the text still comes back whole.
    EXPECT_EQ(Load(tree.write("esc.txt", QByteArray("ab\x1B"
                                                    "cd")),
                   code),
              QStringLiteral("ab\x1B"
                             "cd"));
    EXPECT_EQ(code, cdBIN);

    // A control byte in the very first byte is not looked at.
    code = cdAuto;
    EXPECT_EQ(Load(tree.write("first.txt", QByteArray("\x01"
                                                      "abc")),
                   code),
              QStringLiteral("\x01"
                             "abc"));
    EXPECT_EQ(code, cdSJis);

    // Only an automatic detection looks for control bytes.
    code = cdSJis;
    Load(tree.write("given.txt", QByteArray("ab\x1B"
                                            "cd")),
         code);
    EXPECT_EQ(code, cdSJis);
}

TEST(LoadTextFile, BinaryFileGivesNoText)
{
    TempTree tree;
    QByteArray bytes;
    for (int i = 0; i < 600; ++i)
        bytes.append(char((i * 37) % 256));
    TCharCode code = cdAuto;
    qint64 count = -1;
    EXPECT_EQ(LoadTextFile(tree.write("bin.dat", bytes), code, count), QString());
    EXPECT_EQ(code, cdBIN);
    // The count still tells how much was read, even though no text is returned.
    EXPECT_EQ(count, 600);
}

TEST(LoadTextFile, MarklessUtf16MostlyLatinIsReadByTheDetectorOrRejected)
{
    // ICU's detector names mostly-Latin UTF-16 itself; should it not, the byte
    // scan fails on the zero bytes and the kana test rejects the sample.
    TempTree tree;
    const QString text = QStringLiteral("Drawing list for the week, revision 12, nothing else.");
    const QString path = tree.path("latin16.txt");
    ASSERT_TRUE(SaveTextFile(path, text, cdUTF_16LE));
    TCharCode code = cdAuto;
    const QString loaded = Load(path, code);
    // Either result is accepted, since it depends on ICU's guess. What matters is that the text
    // fits the code: complete for UTF-16, empty for binary.
    EXPECT_TRUE(code == cdUTF_16LE || code == cdBIN) << int(code);
    if (code == cdUTF_16LE) {
        EXPECT_EQ(loaded, text);
    } else {
        EXPECT_EQ(loaded, QString());
    }
}

TEST(LoadTextFile, GivenUtf8MarkCodeSkipsThreeBytesUnchecked)
{
    TempTree tree;
    TCharCode code = cdUTF_8_BOM;
    // The three bytes are skipped without a look at their values, so "abc" is lost here.
    EXPECT_EQ(Load(tree.write("nomark.txt", QByteArray("abcdef")), code), QStringLiteral("def"));
    EXPECT_EQ(code, cdUTF_8_BOM);
    code = cdUTF_8_BOM;
    // A file shorter than the mark must give empty text and not read past its end.
    EXPECT_EQ(Load(tree.write("short.txt", QByteArray("a")), code), QString());
}

TEST(LoadTextFile, TextEndsAtTheFirstZero)
{
    TempTree tree;
    TCharCode code = cdUTF_8;
    // The explicit size keeps the zero and "cd" in the file; without it the literal would end at
    // the zero.
    EXPECT_EQ(Load(tree.write("zero.txt", QByteArray("ab\0cd", 5)), code), QStringLiteral("ab"));
    code = cdUTF_16LE;
    // The end is sought in 16-bit units, not bytes: the zero high bytes of "a" and "b" do not stop
    // the text, but the unit 00 00 does, and "c" is dropped.
    EXPECT_EQ(Load(tree.write("zero16.txt", QByteArray("a\0b\0\0\0c\0", 8)), code), QStringLiteral("ab"));
    // An odd last byte forms a unit with the zero after the data.
    code = cdUTF_16LE;
    EXPECT_EQ(Load(tree.write("odd16.txt", QByteArray("a\0b", 3)), code), QStringLiteral("ab"));
}

TEST(LoadTextFile, ReadsOnlyTheBytesAskedFor)
{
    TempTree tree;
    const QString path = tree.write("part.txt", QByteArray("0123456789"));
    TCharCode code = cdAuto;
    // On the way in this is a limit in bytes, on the way out the number read: 4 stays 4, while 100
    // comes back as 10.
    qint64 count = 4;
    EXPECT_EQ(LoadTextFile(path, code, count), QStringLiteral("0123"));
    EXPECT_EQ(count, 4);
    count = 100;
    code = cdAuto;
    EXPECT_EQ(LoadTextFile(path, code, count), QStringLiteral("0123456789"));
    EXPECT_EQ(count, 10);
}

TEST(LoadTextFile, ByteCountUsesItsLow32BitsOnly)
{
    TempTree tree;
    const QString path = tree.write("low.txt", QByteArray("0123456789"));
    TCharCode code = cdAuto;
    // The low 32 bits of 2^32 + 3 are 3, so three bytes are read and reported.
    qint64 count = (qint64(1) << 32) + 3;
    EXPECT_EQ(LoadTextFile(path, code, count), QStringLiteral("012"));
    EXPECT_EQ(count, 3);
    // A count far past the end reads the whole file.
    code = cdAuto;
    count = 0xFFFFFFF0;
    EXPECT_EQ(LoadTextFile(path, code, count), QStringLiteral("0123456789"));
    EXPECT_EQ(count, 10);
}

TEST(LoadTextFile, UnreadableFileGivesNullCodeAfterRetries)
{
    TempTree tree;
    TCharCode code = cdAuto;
    qint64 count = -1;
    EXPECT_EQ(LoadTextFile(tree.path("missing.txt"), code, count), QString());
    // An empty string and a count of 0 also come from an empty file; only cdNull shows that
    // reading failed.
    EXPECT_EQ(code, cdNull);
    EXPECT_EQ(count, 0);

    // A folder is no file either.
    code = cdAuto;
    count = -1;
    LoadTextFile(tree.mkdir("folder"), code, count);
    EXPECT_EQ(code, cdNull);
}

TEST(SaveTextFile, AutoWritesShiftJisOrUtf8WithMark)
{
    TempTree tree;
    // Both characters exist in Shift-JIS, at two bytes each, so no mark is written.
    ASSERT_TRUE(SaveTextFile(tree.path("sjis.txt"), QStringLiteral("日本"), cdAuto));
    EXPECT_EQ(TempTree::read(tree.path("sjis.txt")), QByteArray("\x93\xFA\x96\x7B"));
    // "é" has no Shift-JIS form, and this one character moves the whole file to UTF-8 with a mark.
    ASSERT_TRUE(SaveTextFile(tree.path("utf8.txt"), QString::fromUtf16(u"日\u00E9"), cdAuto));
    EXPECT_EQ(TempTree::read(tree.path("utf8.txt")), QByteArray("\xEF\xBB\xBF\xE6\x97\xA5\xC3\xA9"));
}

TEST(SaveTextFile, WritesExactlyOneMark)
{
    TempTree tree;
    // The text brings its own U+FEFF. It must not double the mark a code writes, nor slip into a
    // file whose code has none.
    const QString text = QString::fromUtf16(u"\uFEFFab");
    ASSERT_TRUE(SaveTextFile(tree.path("le.txt"), text, cdUTF_16LE_BOM));
    // The size is given because the bytes contain zeros, at which QByteArray would otherwise end
    // the literal.
    EXPECT_EQ(TempTree::read(tree.path("le.txt")), QByteArray("\xFF\xFE"
                                                              "a\0b\0",
                                                              6));
    ASSERT_TRUE(SaveTextFile(tree.path("be.txt"), text, cdUTF_16BE));
    EXPECT_EQ(TempTree::read(tree.path("be.txt")), QByteArray("\0a\0b", 4));
    ASSERT_TRUE(SaveTextFile(tree.path("u8.txt"), text, cdUTF_8_BOM));
    EXPECT_EQ(TempTree::read(tree.path("u8.txt")), QByteArray("\xEF\xBB\xBF"
                                                              "ab"));
    ASSERT_TRUE(SaveTextFile(tree.path("u8plain.txt"), text, cdUTF_8));
    EXPECT_EQ(TempTree::read(tree.path("u8plain.txt")), QByteArray("ab"));
}

TEST(SaveTextFile, OtherCodesWriteShiftJis)
{
    TempTree tree;
    // cdBIN and cdNull are no real target codes and fall back to Shift-JIS. Unlike cdAuto, none of
    // the three switches to UTF-8, so "é" turns into "?".
    for (TCharCode code : {cdSJis, cdBIN, cdNull}) {
        ASSERT_TRUE(SaveTextFile(tree.path("x.txt"), QStringLiteral("ア\u00E9"), code));
        EXPECT_EQ(TempTree::read(tree.path("x.txt")), QByteArray("\x83\x41?")) << int(code);
    }
}

TEST(SaveTextFile, KeepsLinksAndRefusesReadOnlyFiles)
{
    TempTree tree;
    const QString target = tree.write("target.txt", QByteArray("old"));
    const QString link = tree.path("link.txt");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(SaveTextFile(link, QStringLiteral("new"), cdUTF_8));
    // Saving must write through the link to its target. Putting a new file in place of the given
    // path would turn the link into a plain file and leave the target old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TempTree::read(target), QByteArray("new"));

    const QString locked = tree.write("locked.txt", QByteArray("keep"));
    QFile::setPermissions(locked, QFile::ReadOwner);
    // Some accounts, such as root, may write despite the permissions, and then the refusal cannot
    // be tested. The link checks above have already run by then.
    if (QFileInfo(locked).isWritable())
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(SaveTextFile(locked, QStringLiteral("lost"), cdUTF_8));
    EXPECT_EQ(TempTree::read(locked), QByteArray("keep"));
}

TEST(SaveTextFile, ReplacesTheFileAndFailsWithoutFolder)
{
    TempTree tree;
    const QString path = tree.write("old.txt", QByteArray("a much longer old content"));
    ASSERT_TRUE(SaveTextFile(path, QStringLiteral("new"), cdUTF_8));
    // The new text is shorter than the old, so a tail of old bytes would show up here.
    EXPECT_EQ(TempTree::read(path), QByteArray("new"));
    // Missing folders are not created; the save reports failure and leaves nothing behind.
    EXPECT_FALSE(SaveTextFile(tree.path("no/such/folder/f.txt"), QStringLiteral("x"), cdUTF_8));
    EXPECT_FALSE(QFile::exists(tree.path("no/such/folder/f.txt")));
}

} // namespace
