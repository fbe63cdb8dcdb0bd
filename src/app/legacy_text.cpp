/*
 * Turns the bytes of stored text files into text and lines. DecodeStoredText goes from the surest
 * sign to the weakest: a byte-order mark, then valid UTF-8, then Shift-JIS. ReadTextLines decodes
 * before it splits, so line ends are looked for in characters, not in the bytes of a UTF-16 file.
 */
#include "app/legacy_text.h"

#include "platform/stored_file.h"
#include "text/char_code.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Shift-JIS (windows-31j) to text through the text layer's converter;
// undecodable bytes become U+FFFD.
QString DecodeShiftJis(const QByteArray& bytes)
{
    QString text;
    // Latin-1 gives every byte a character, so a refusal by the converter still yields text.
    if (!DecodeBytes(cdSJis, bytes.constData(), bytes.size(), text))
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace

QString DecodeStoredText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    // UTF-8 is tried first because its strict form rarely fits Shift-JIS Japanese by chance. Plain
    // ASCII passes here too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeShiftJis(bytes);
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            // Steps over the LF of a pair, so "a\r\nb" gives two lines with no empty one between.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++i;
            start = i;
            continue;
        }
        ++i;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool ReadTextLines(const QString& path, QStringList& lines)
{
    // Cleared first, so a failed read doesn't leave a caller with earlier lines.
    lines.clear();
    QByteArray bytes;
    if (!ReadStoredFile(path, bytes))
        return false;
    lines = SplitTextLines(DecodeStoredText(bytes));
    return true;
}
