// Scrolling a pane of 1,000,000 rows to the end and back: page by page with
// the keys, and in one jump each way with the scroll bar's thumb, rendering
// the viewport after every step. A step must cost the same anywhere in the
// text and repaint at most one screenful of rows.
#include "editor/vovevu.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRows = 1000000;

TVOVevu& Pane()
{
    static std::unique_ptr<TVOVevu> pane;
    if (!pane) {
        pane = std::make_unique<TVOVevu>();
        pane->resize(900, 400);
        pane->ShowEOF = false;
        pane->SetReadOnly(true);
        pane->SetColumn(72);
        QString text;
        text.reserve(qsizetype(kRows) * 40);
        for (int i = 0; i < kRows; ++i)
            text += QStringLiteral("   [ｺﾋﾟｰ] /home/designer/work/f%1.dwg\r\n").arg(i);
        pane->SetText(text);
    }
    return *pane;
}

// Renders the viewport and returns how many rows the painter drew.
long long Render(TVOVevu& pane, QImage& image)
{
    pane.Painter().rowsPainted = 0;
    pane.viewport()->render(&image);
    return pane.Painter().rowsPainted;
}

void Key(TVOVevu& pane, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&pane, &e);
}

// One page step of PageDown (or PageUp on the way back) plus a repaint.
void BM_VovevuPageStepOverAMillionRows(benchmark::State& state)
{
    TVOVevu& pane = Pane();
    // Near the end, so the run turns round there and comes back.
    pane.CurSet(0, pane.LastRow() - 200 * pane.ClLineCount(), crSetTop);
    QImage image(pane.viewport()->size(), QImage::Format_RGB32);
    long long maxPainted = 0;
    int direction = 1;
    long long steps = 0;
    for (auto _ : state) {
        const int top = pane.ClOffsetY();
        Key(pane, direction > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
        if (pane.ClOffsetY() == top)
            direction = -direction; // reached an end: turn round
        maxPainted = std::max(maxPainted, Render(pane, image));
        ++steps;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = double(pane.axLinesCount());
    state.counters["rows_shown"] = double(pane.ClLineCount());
    state.counters["max_rows_painted_per_step"] = double(maxPainted);
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_VovevuPageStepOverAMillionRows)->Unit(benchmark::kMicrosecond);

// The thumb dragged to the bottom and back to the top, with a repaint each.
void BM_VovevuThumbToTheEndAndBack(benchmark::State& state)
{
    TVOVevu& pane = Pane();
    QImage image(pane.viewport()->size(), QImage::Format_RGB32);
    QScrollBar* bar = pane.verticalScrollBar();
    long long maxPainted = 0;
    bool reachedEnd = true;
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        reachedEnd = reachedEnd && pane.ClOffsetY() == pane.MaxClOffsetY();
        maxPainted = std::max(maxPainted, Render(pane, image));
        bar->setValue(0);
        reachedEnd = reachedEnd && pane.ClOffsetY() == 0;
        maxPainted = std::max(maxPainted, Render(pane, image));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows_per_bar_unit"] = double(pane.VertScrollUnit());
    state.counters["bar_maximum"] = double(bar->maximum());
    state.counters["reached_both_ends"] = reachedEnd ? 1 : 0;
    state.counters["max_rows_painted_per_step"] = double(maxPainted);
}
BENCHMARK(BM_VovevuThumbToTheEndAndBack)->Unit(benchmark::kMicrosecond);

// Held-down Down key from the top: the caret moves one row (later ScrollStep
// rows) and the view follows.
void BM_VovevuLineStepOverAMillionRows(benchmark::State& state)
{
    TVOVevu& pane = Pane();
    Key(pane, Qt::Key_Home, Qt::ControlModifier);
    QImage image(pane.viewport()->size(), QImage::Format_RGB32);
    long long maxPainted = 0;
    for (auto _ : state) {
        if (pane.CurposY() >= pane.LastRow())
            Key(pane, Qt::Key_Home, Qt::ControlModifier);
        Key(pane, Qt::Key_Down);
        maxPainted = std::max(maxPainted, Render(pane, image));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["max_rows_painted_per_step"] = double(maxPainted);
}
BENCHMARK(BM_VovevuLineStepOverAMillionRows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
