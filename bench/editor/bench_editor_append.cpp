// Appending log lines to the editor control the way the log pane does
// (SetEnd, then TextPaste of the line and "\r\n"), word wrap on at 72
// columns, then one repaint of the viewport. Appending must cost the same per
// line whether the pane holds ten thousand rows or a hundred thousand, and the
// repaint must touch only the rows shown. QPlainTextEdit, Qt's own log
// widget, appends the same lines in the same run as a reference.
#include "editor/vovevu.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// The seed is a constant, so each run builds the same lines and timings from separate runs can be
// compared. Words are joined until the target length is reached or passed, then the line is cut
// back to it, often in the middle of a word.
QStringList MakeLines(int count)
{
    QRandomGenerator rng(20261215);
    static const QStringList words = {QStringLiteral("copied"),
                                      QStringLiteral("/home/designer/work/"),
                                      QStringLiteral("図面"),
                                      QStringLiteral("model.sldprt"),
                                      QStringLiteral("BackUp 2026_12_15_0210"),
                                      QStringLiteral("->"),
                                      QStringLiteral("assembly"),
                                      QStringLiteral("仕様書.docx"),
                                      QStringLiteral("http://example.com/a"),
                                      QStringLiteral("(003)"),
                                      QStringLiteral("mirror"),
                                      QStringLiteral("deleted")};
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        // bounded(141) gives 0 to 140, so a line holds 60 to 200 UTF-16 units, and the longer ones
        // must wrap at 72 columns.
        const int target = 60 + int(rng.bounded(141));
        QString line = (i % 37 == 0) ? QStringLiteral("Error:") : QString();
        while (line.size() < target)
            line += words[int(rng.bounded(words.size()))] + u' ';
        line.truncate(target);
        lines << line;
    }
    return lines;
}

// The full list is built once, on the first call, so callers fetch their lines before the timed
// loop. A smaller count refills the one shared part list: a reference from an earlier smaller call
// then shows the new content.
const QStringList& Lines(int count)
{
    static QStringList all = MakeLines(100000);
    static QStringList part;
    if (count >= all.size())
        return all;
    part = all.mid(0, count);
    return part;
}

void SetUpPane(TVOVevu& pane)
{
    pane.resize(900, 400);
    pane.ShowEOF = false;
    pane.SetColumn(72);
    pane.SetReadOnly(true);
    // The test is on the row's own text, so a row that does not begin with the marker keeps its
    // normal colours; a marked one turns red from its start to its full length.
    pane.OnUserClientTextDraw = [](TVOVevu* sender, int l1, int, int dx1, int dy1, int dx2, int dy2) {
        if (sender->Row(l1).startsWith(QStringLiteral("Error:")))
            sender->SetTxtColor2(0, l1, sender->RowTextLen(l1), QColor(255, 0, 0), sender->Color, false, dx1, dy1, dx2,
                                 dy2);
    };
}

void BM_VovevuAppendThenRepaint(benchmark::State& state)
{
    const QStringList& lines = Lines(int(state.range(0)));
    long long rows = 0;
    long long painted = 0;
    for (auto _ : state) {
        // Building, filling, painting and destroying the pane all happen inside the timed loop, so
        // each iteration starts from an empty control.
        TVOVevu pane;
        SetUpPane(pane);
        for (const QString& line : lines) {
            pane.SetEnd();
            pane.TextPaste(line + QStringLiteral("\r\n"));
        }
        // Reset after the filling, so the counter holds just what the render below draws.
        pane.Painter().rowsPainted = 0;
        QImage image(pane.viewport()->size(), QImage::Format_RGB32);
        pane.viewport()->render(&image);
        rows = pane.axLinesCount();
        painted = pane.Painter().rowsPainted;
        benchmark::DoNotOptimize(image.constBits());
    }
    // Items are lines, so the rate has the single repaint spread over them: 10,000 lines in 50 ms
    // read as 200,000 items per second.
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.counters["rows"] = double(rows);
    state.counters["rows_painted"] = double(painted);
}
BENCHMARK(BM_VovevuAppendThenRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VovevuRepaintFullPane(benchmark::State& state)
{
    const QStringList& lines = Lines(int(state.range(0)));
    TVOVevu pane;
    SetUpPane(pane);
    // Filled before the loop starts, so the time per iteration is that of rendering alone.
    for (const QString& line : lines) {
        pane.SetEnd();
        pane.TextPaste(line + QStringLiteral("\r\n"));
    }
    QImage image(pane.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        pane.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows_painted_per_repaint"] =
        double(pane.Painter().rowsPainted) / double(std::max<long long>(1, state.iterations()));
}
BENCHMARK(BM_VovevuRepaintFullPane)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The cost of one more line in a pane that already holds N lines: the same
// for 1,000 and 100,000 when appending is amortised constant.
void BM_VovevuAppendAtSize(benchmark::State& state)
{
    const QStringList& lines = Lines(int(state.range(0)));
    TVOVevu pane;
    SetUpPane(pane);
    for (const QString& line : lines) {
        pane.SetEnd();
        pane.TextPaste(line + QStringLiteral("\r\n"));
    }
    // The filling is done with lines by now, so it does no harm that this call may refill the list
    // it refers to.
    const QStringList& more = Lines(1000);
    qsizetype i = 0;
    for (auto _ : state) {
        pane.SetEnd();
        pane.TextPaste(more[i % more.size()] + QStringLiteral("\r\n"));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VovevuAppendAtSize)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_QPlainTextEditAppendThenRepaint(benchmark::State& state)
{
    const QStringList& lines = Lines(int(state.range(0)));
    for (auto _ : state) {
        QPlainTextEdit pane;
        pane.resize(900, 400);
        pane.setReadOnly(true);
        // This wraps at the widget's width and not at 72 columns, so the two controls need not
        // hold the same number of rows.
        pane.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        for (const QString& line : lines)
            pane.appendPlainText(line);
        QImage image(pane.viewport()->size(), QImage::Format_RGB32);
        pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
        pane.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_QPlainTextEditAppendThenRepaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
