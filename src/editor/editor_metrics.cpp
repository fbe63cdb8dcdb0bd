/*
 * Measures characters in whole pixels for one font and remembers the advance of each BMP unit on
 * first use. SetFont empties that cache, so widths belong to the current font, while surrogate
 * pairs are measured again on each call. The Shift-JIS lengths at the end count bytes and do not
 * depend on the font.
 */
#include "editor/editor_metrics.h"

#include <QChar>
#include <QFontMetrics>

#include <cmath>

TEditorMetrics::TEditorMetrics() : m_bmp(65536, 0)
{
    SetFont(QFont());
}

TEditorMetrics::TEditorMetrics(const QFont& font) : m_bmp(65536, 0)
{
    SetFont(font);
}

void TEditorMetrics::SetFont(const QFont& font)
{
    m_font = font;
    m_metrics = std::make_unique<QFontMetricsF>(font);
    std::fill(m_bmp.begin(), m_bmp.end(), std::int16_t(0));
    const QFontMetrics whole(font);
    m_fontHeight = std::max(1, whole.height());
    m_ascent = whole.ascent();
    // One half-width column: the advance of a digit, which in the editor's
    // monospace faces is the width every single-width character takes.
    m_fontWidth = std::max(1, int(std::lround(m_metrics->horizontalAdvance(QLatin1Char('0')))));
}

int TEditorMetrics::MeasureBmp(char16_t c) const
{
    std::int16_t& slot = m_bmp[c];
    if (slot == 0) {
        const qreal advance = m_metrics->horizontalAdvance(QChar(c));
        const int whole = int(std::lround(advance));
        const bool exact = std::abs(advance - whole) < 0.001;
        // The low 14 bits hold the advance plus 1, so that 0 can mean not measured, and 0x4000
        // marks a rounded one. An advance of 8.4 is stored as 9 with the mark and reads back as 8.
        // The cap of 16000 keeps the number below the mark.
        slot = std::int16_t((std::min(whole, 16000) + 1) | (exact ? 0 : 0x4000));
    }
    return (slot & 0x3fff) - 1;
}

int TEditorMetrics::CharWidth(QStringView text, qsizetype i) const
{
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n' || c == u'\0')
        return 0;
    // Tab stops are not known here; a caller that needs them expands the tabs first.
    if (c == u'\t')
        return MeasureBmp(u' ');
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return int(std::lround(m_metrics->horizontalAdvance(text.mid(i, 2).toString())));
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        return 0;
    return MeasureBmp(c);
}

bool TEditorMetrics::ExactWidth(QStringView text, qsizetype i) const
{
    const char16_t c = text[i].unicode();
    if (QChar::isSurrogate(c) || c < 0x20)
        return false;
    // Fills the slot if needed, since the mark below is only valid after a measurement.
    MeasureBmp(c);
    return (m_bmp[c] & 0x4000) == 0;
}

int TEditorMetrics::Width(QStringView text) const
{
    int total = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i)
        total += CharWidth(text, i);
    return total;
}

int SjisCharLength(char16_t c)
{
    if (c < 0x80 || (c >= 0xff61 && c <= 0xff9f))
        return 1;
    if (QChar::isLowSurrogate(c))
        return 0;
    return 2;
}

int SjisLength(QStringView text)
{
    int total = 0;
    for (QChar c : text)
        total += SjisCharLength(c.unicode());
    return total;
}
