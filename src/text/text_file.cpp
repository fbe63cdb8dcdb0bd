/*
 * Loads text files into strings and saves strings as files in a chosen character code.
 * LoadTextFile reads the bytes with retries, settles the code from a leading mark or by detection,
 * and decodes up to the first zero; its code and byteCount arguments carry the result back.
 * SaveTextFile has EncodeTextFile build all the bytes before anything is written, then passes them
 * to AtomicWriteFile. Failures are reported through return values and the code, with memory
 * exhaustion while reading or converting handled the same way.
 */
#include "text/text_file.h"

#include "platform/atomic_write.h"
#include "text/char_detect.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>
#include <new>
#include <string_view>

namespace {

// The wait follows each failed attempt, the last included, so a file that cannot be opened holds
// the calling thread for about 800 ms.
constexpr int kReadAttempts = 4;
constexpr int kRetryWaitMs = 200;
const QString kUnreadable = QStringLiteral("（判読できません）");

// Reads up to wanted bytes into a buffer followed by two zero bytes, so that
// every decoder below finds its terminating zero. The buffer starts at the
// file's size when that is smaller, so a byte count far beyond the end costs
// no memory; it grows should the file turn out longer.
bool ReadOnce(const QString& fileName, quint32 wanted, QByteArray& buffer)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qsizetype limit = qsizetype(wanted);
    const qint64 size = file.size();
    // For a 10-byte file and a limit of 1000000 the buffer starts with room for 10 bytes. A
    // reported size of zero does not prove the file empty, so reading is still tried, with up to
    // 64 KiB of room.
    qsizetype room = limit;
    if (size > 0 && size < room)
        room = qsizetype(size);
    else if (size <= 0)
        room = qMin<qsizetype>(room, 64 * 1024);
    qsizetype done = 0;
    try {
        buffer.resize(room + 2);
        while (done < limit) {
            // A full buffer does not mean the end of the file. The room doubles, up to the limit,
            // and reading goes on until a read returns nothing.
            if (done == room) {
                room = qMin<qsizetype>(limit, room * 2);
                buffer.resize(room + 2);
            }
            const qint64 got = file.read(buffer.data() + done, room - done);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            done += got;
        }
        buffer.resize(done + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    buffer[done] = '\0';
    buffer[done + 1] = '\0';
    return true;
}

// The result counts from data, not from the starting offset, and is size when there is no zero.
// The offset must not exceed size, or the length given to memchr would wrap around.
qsizetype ZeroByteEnd(const char* data, qsizetype from, qsizetype size)
{
    const void* zero = std::memchr(data + from, 0, size_t(size - from));
    return zero ? static_cast<const char*>(zero) - data : size;
}

QString Utf16Text(const QByteArray& buffer, qsizetype start, qsizetype read, bool bigEndian)
{
    // The units run up to the first zero unit; the two zero bytes after the
    // data end every run, also one of odd length.
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.constData());
    // The limit takes in the two added zeros. With the three bytes 41 00 42, the odd last byte
    // pairs with the first added zero, which gives the two units 0x0041 and 0x0042.
    const qsizetype limit = read + 2;
    QString text;
    qsizetype units = 0;
    for (qsizetype i = start; i + 1 < limit; i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            break;
        ++units;
    }
    text.resize(units);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype k = 0; k < units; ++k) {
        const unsigned char b0 = bytes[start + 2 * k];
        const unsigned char b1 = bytes[start + 2 * k + 1];
        // Building units from single bytes works whatever the machine's byte order: 30 42 becomes
        // 0x3042 as big endian and 0x4230 as little endian.
        out[k] = bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    }
    return text;
}

bool HasControlByte(const QByteArray& buffer, qsizetype read)
{
    // An empty read makes last -1, so the loop does not run. Tab, line feed and carriage return do
    // not count as control bytes, but zero does.
    const qsizetype last = qMin<qsizetype>(256, read - 1);
    for (qsizetype i = 1; i <= last; ++i) {
        const auto b = static_cast<unsigned char>(buffer[i]);
        if (b <= 0x08 || b == 0x0B || b == 0x0C || (b >= 0x0E && b <= 0x1F))
            return true;
    }
    return false;
}

QString StripLeadingMark(QStringView text)
{
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        return text.mid(1).toString();
    return text.toString();
}

} // namespace

// A byteCount of -1 asks for the whole file; on return it holds the number of bytes read. A file
// that could not be read gives an empty text with cdNull.
QString LoadTextFile(const QString& fileName, TCharCode& code, qint64& byteCount)
{
    if (byteCount == -1) {
        const QFileInfo info(fileName);
        byteCount = info.exists() && !info.isDir() ? info.size() : 0;
    }
    const quint32 wanted = quint32(quint64(byteCount) & 0xFFFFFFFFu);

    QByteArray buffer;
    bool readDone = false;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (ReadOnce(fileName, wanted, buffer)) {
            readDone = true;
            break;
        }
        QThread::msleep(kRetryWaitMs);
    }
    if (!readDone) {
        code = cdNull;
        byteCount = 0;
        return QString();
    }
    const qsizetype read = buffer.size() - 2;
    byteCount = read;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.constData());

    // Remembered because code is overwritten below, while the later check for binary content
    // applies only when the caller asked for detection.
    const bool autoOnEntry = code == cdAuto;
    qsizetype start = 0;
    if (autoOnEntry) {
        if (read >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            code = cdUTF_8_BOM;
            start = 3;
        } else if (read >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
            code = cdUTF_16LE_BOM;
            start = 2;
        } else if (read >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
            code = cdUTF_16BE_BOM;
            start = 2;
        } else {
            // Detection sees at most the first 1024 bytes, so it costs the same for a large file.
            code = DetectCharCode(buffer.constData(), qMin<qsizetype>(read, 1024));
        }
    } else if (code == cdUTF_16LE_BOM || code == cdUTF_16BE_BOM) {
        start = 2;
    } else if (code == cdUTF_8_BOM) {
        start = 3;
    }
    // A given mark length may run past a short file; the zero bytes after the
    // data then give an empty text.
    start = qMin(start, read);

    try {
        switch (code) {
        case cdBIN:
            return QString();
        case cdUTF_8_BOM:
        case cdUTF_8: {
            const qsizetype end = ZeroByteEnd(buffer.constData(), start, read);
            return QString::fromUtf8(buffer.constData() + start, end - start);
        }
        case cdUTF_16LE_BOM:
        case cdUTF_16LE:
            return Utf16Text(buffer, start, read, false);
        case cdUTF_16BE_BOM:
        case cdUTF_16BE:
            return Utf16Text(buffer, start, read, true);
        default:
            break;
        }
        const qsizetype end = ZeroByteEnd(buffer.constData(), 0, read);
        // A code not handled so far, cdNull for example, is read as cdSJis, and the caller gets
        // that back as the code used.
        if (code != cdUTF_7 && code != cdJIS && code != cdEUC) {
            code = cdSJis;
            if (autoOnEntry && HasControlByte(buffer, read))
                code = cdBIN;
        }
        // Text marked cdBIN by the control-byte check is still decoded as cdSJis, so the caller
        // receives both the text and the binary verdict. A code that was cdBIN before the switch
        // has already returned empty text.
        const TCharCode decodeAs = code == cdBIN ? cdSJis : code;
        QString text;
        if (!DecodeBytes(decodeAs, buffer.constData(), end, text)) {
            code = cdBIN;
            return kUnreadable;
        }
        return text;
    } catch (const std::bad_alloc&) {
        code = cdBIN;
        return kUnreadable;
    }
}

// The previous content of bytes is dropped first. False means that the conversion failed or memory
// ran out, and bytes must not be used then.
bool EncodeTextFile(QStringView text, TCharCode code, QByteArray& bytes)
{
    bytes.clear();
    try {
        if (code == cdAuto)
            code = NeedsUnicode(text) ? cdUTF_8_BOM : cdSJis;
        switch (code) {
        case cdUTF_8_BOM:
        case cdUTF_8: {
            QStringView body = text;
            // A mark already in the text is dropped, so cdUTF_8_BOM does not write it twice and
            // cdUTF_8 writes none.
            if (!body.isEmpty() && body.front() == QChar(0xFEFF))
                body = body.mid(1);
            if (code == cdUTF_8_BOM)
                bytes = QByteArrayLiteral("\xEF\xBB\xBF");
            bytes += body.toUtf8();
            return true;
        }
        case cdUTF_16LE_BOM:
        case cdUTF_16LE:
        case cdUTF_16BE_BOM:
        case cdUTF_16BE: {
            const QString body = StripLeadingMark(text);
            const bool bigEndian = code == cdUTF_16BE_BOM || code == cdUTF_16BE;
            const bool mark = code == cdUTF_16LE_BOM || code == cdUTF_16BE_BOM;
            // The size is exact, as the loop below writes two bytes per unit without checking
            // bounds: three units with a mark take 2 + 6 = 8 bytes.
            bytes.resize((mark ? 2 : 0) + body.size() * 2);
            char* out = bytes.data();
            if (mark) {
                *out++ = bigEndian ? '\xFE' : '\xFF';
                *out++ = bigEndian ? '\xFF' : '\xFE';
            }
            for (char16_t unit : Units(body)) {
                const char lo = char(unit & 0xFF);
                const char hi = char(unit >> 8);
                *out++ = bigEndian ? hi : lo;
                *out++ = bigEndian ? lo : hi;
            }
            return true;
        }
        case cdUTF_7:
        case cdJIS:
        case cdEUC:
            return EncodeText(code, text, bytes);
        default:
            // Other codes, cdNull and cdBIN among them, are saved as cdSJis.
            return EncodeText(cdSJis, text, bytes);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SaveTextFile(const QString& fileName, QStringView text, TCharCode code)
{
    QByteArray bytes;
    // Encoding comes first, so a text that cannot be converted leaves the existing file untouched.
    if (!EncodeTextFile(text, code, bytes))
        return false;
    // A file the user may not write stays as it is, although its folder
    // would let a new file take its place.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isWritable())
        return false;
    // A link to a text file stays a link: the file it points at is replaced.
    const QString target =
        info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : fileName;
    // A link whose target is missing has no canonical path, so fileName itself is passed on.
    return AtomicWriteFile(target, bytes);
}
