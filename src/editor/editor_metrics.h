#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Character widths of the editor's font. Every width the editor uses, for
// wrapping, caret placement and painting alike, is a sum of the per-character
// advances kept here, so that what is measured is exactly what is drawn.
// Advances are whole pixels; a character whose font advance is not a whole
// number is drawn on its own at its measured place.
class TEditorMetrics final {
public:
    TEditorMetrics();
    explicit TEditorMetrics(const QFont& font);

    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }

    int FontWidth() const { return m_fontWidth; }
    int FontHeight() const { return m_fontHeight; }
    int Ascent() const { return m_ascent; }

    // Advance of the unit at index i of text (a surrogate pair counts on its
    // first half, the second half is 0). Line-end characters and the end
    // mark are 0 wide; a tab is one space wide.
    int CharWidth(QStringView text, qsizetype i) const;
    // Whether CharWidth(text, i) is the font's own advance, so the character
    // can be drawn in a run with its neighbours.
    bool ExactWidth(QStringView text, qsizetype i) const;
    int Width(QStringView text) const;

private:
    int MeasureBmp(char16_t c) const;

    QFont m_font;
    std::unique_ptr<QFontMetricsF> m_metrics;
    int m_fontWidth = 8;
    int m_fontHeight = 16;
    int m_ascent = 13;
    // Per BMP unit: advance + 1 (0 = not measured yet), sign bit set when
    // the advance is not exact.
    mutable std::vector<std::int16_t> m_bmp;
};

// Shift-JIS byte length of a text: one for ASCII and half-width katakana,
// two for everything else (a surrogate pair counts two in all).
int SjisLength(QStringView text);
int SjisCharLength(char16_t c);
