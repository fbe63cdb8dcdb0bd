/*
 * Measures how fast large text files load with their character code detected, and how fast long
 * lists of rows are sorted. Each group has a plain reference: a raw read of the file, and
 * std::stable_sort with the locale comparison. Input is generated from fixed seeds on first use
 * and then kept for the whole process, files by code and size, rows by count. Benchmarks with the
 * same argument therefore share identical data, and none relies on another having run before it.
 */
#include "text/compare_names.h"
#include "text/ju_strings.h"
#include "text/locale_compare.h"
#include "text/text_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Created on the first call and removed with the generated files when the process exits normally.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Lines of mixed Japanese and ASCII text, as in designers' lists and logs.
QString LineText(QRandomGenerator& random)
{
    static const QStringList words = {
        QStringLiteral("図面"),       QStringLiteral("バックアップ"), QStringLiteral("フォルダ"),
        QStringLiteral("drawing"),    QStringLiteral("model_"),       QStringLiteral("の"),
        QStringLiteral("コピー"),     QStringLiteral("Rev."),         QStringLiteral("完了しました"),
        QStringLiteral("C:\\Work\\"), QStringLiteral("ｶﾀｶﾅ"),         QStringLiteral("2024")};
    QString line;
    // Gives 4 to 13 words, with a number after about one in three.
    const int count = 4 + int(random.bounded(10));
    for (int i = 0; i < count; ++i) {
        line += words[random.bounded(words.size())];
        if (random.bounded(3) == 0)
            line += QString::number(random.bounded(1000));
    }
    return line;
}

// A generated text file of about the given size in the given code.
QString TextFile(TCharCode code, qint64 megabytes)
{
    // Remembers the path for each code and size, because Google Benchmark may call a benchmark
    // function several times while it settles the number of passes.
    static std::map<std::pair<int, qint64>, QString> made;
    const auto key = std::make_pair(int(code), megabytes);
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    QRandomGenerator random(42);
    QString text;
    QByteArray bytes;
    const qint64 target = megabytes * 1024 * 1024;
    // Build the text in pieces, estimating the size from a first encoding.
    QString piece;
    while (piece.size() < 200000)
        piece += LineText(random) + QStringLiteral("\r\n");
    QByteArray encodedPiece;
    EncodeTextFile(piece, code, encodedPiece);
    // Whole pieces only, so the size is approximate: for 50 MB (52428800 bytes) and a piece of
    // 400000 encoded bytes, 131 repeats give 52400000. The inner qMax avoids a division by zero,
    // the outer one keeps at least one piece.
    const qint64 repeats = qMax<qint64>(1, target / qMax<qsizetype>(1, encodedPiece.size()));
    for (qint64 i = 0; i < repeats; ++i)
        bytes += encodedPiece;
    const QString path = Folder().filePath(QStringLiteral("text_%1_%2.txt").arg(int(code)).arg(megabytes));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    made[key] = path;
    return path;
}

void LoadDetect(benchmark::State& state, TCharCode code)
{
    const QString path = TextFile(code, state.range(0));
    qint64 total = 0;
    for (auto _ : state) {
        // Reset on every pass, so that each load starts from automatic detection and not from the
        // code found by the pass before.
        TCharCode detected = cdAuto;
        qint64 count = -1;
        const QString text = LoadTextFile(path, detected, count);
        benchmark::DoNotOptimize(text.size());
        if (detected != code)
            state.SkipWithError("wrong code detected");
        total += count;
    }
    state.SetBytesProcessed(total);
}

void BM_LoadDetectSjis(benchmark::State& state)
{
    LoadDetect(state, cdSJis);
}
void BM_LoadDetectUtf8(benchmark::State& state)
{
    LoadDetect(state, cdUTF_8_BOM);
}
void BM_LoadDetectEuc(benchmark::State& state)
{
    LoadDetect(state, cdEUC);
}

// The reference: reading the same bytes into memory, no decoding.
void BM_ReadOnlyReference(benchmark::State& state)
{
    const QString path = TextFile(cdSJis, state.range(0));
    qint64 total = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.size());
        total += bytes.size();
    }
    state.SetBytesProcessed(total);
}

void BM_ListLoadFromFile(benchmark::State& state)
{
    const QString path = TextFile(cdSJis, state.range(0));
    for (auto _ : state) {
        TJUStrings list;
        list.LoadFromFile(path);
        benchmark::DoNotOptimize(list.Count());
        state.counters["rows"] = list.Count();
    }
}

QStringList RandomRows(int count)
{
    QRandomGenerator random(7);
    QStringList rows;
    rows.reserve(count);
    // With only 50 different prefixes many rows begin alike, so comparisons often have to look
    // past the folder part.
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("dir%1/").arg(random.bounded(50)) + LineText(random).left(24);
    return rows;
}

const QStringList& Rows(int count)
{
    // A std::map doesn't move its elements when others are inserted, so a returned reference stays
    // valid while further counts are added.
    static std::map<int, QStringList> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, RandomRows(count)).first;
    return found->second;
}

// Shared frame of the three list sorts: the callable receives a freshly filled list and sorts it
// in place.
template <typename SortCall>
void SortRows(benchmark::State& state, SortCall sort)
{
    const QStringList& rows = Rows(int(state.range(0)));
    for (auto _ : state) {
        // The list is refilled on each pass with the clock stopped; otherwise a second pass would
        // sort rows already in order.
        state.PauseTiming();
        TJUStrings list;
        list.SetCapacity(int(rows.size()));
        for (const QString& row : rows)
            list.RawStrings().Append(row);
        state.ResumeTiming();
        sort(list);
        benchmark::DoNotOptimize(list.Get(0));
    }
    // Tells the library the n of this run, which the n log n fit requested at registration needs.
    state.SetComplexityN(state.range(0));
}

void BM_MergeSort(benchmark::State& state)
{
    SortRows(state, [](TJUStrings& list) { list.Sort(); });
}

void BM_QuickSort(benchmark::State& state)
{
    SortRows(state, [](TJUStrings& list) {
        // The callback gets row positions, not texts, so each comparison fetches both rows from
        // the list.
        list.QuickSort([](TJUStrings& l, int a, int b) { return l.CompareStrings(l.Get(a), l.Get(b)); });
    });
}

void BM_FileSort(benchmark::State& state)
{
    SortRows(state, [](TJUStrings& list) { list.FileSort(); });
}

// The reference: std::stable_sort of the same rows with the same comparison.
void BM_StdStableSortReference(benchmark::State& state)
{
    const QStringList& rows = Rows(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // The shared rows must stay unsorted for the other benchmarks, so the sort works on a copy
        // made off the clock.
        std::vector<QString> copy(rows.begin(), rows.end());
        state.ResumeTiming();
        // The three-way result becomes a strict less-than: equal rows give false both ways, as
        // std::stable_sort requires, and keep their order.
        std::stable_sort(copy.begin(), copy.end(),
                         [](const QString& a, const QString& b) { return LocaleCompareText(a, b) < 0; });
        benchmark::DoNotOptimize(copy.front());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

// For the file benchmarks the argument is the size in megabytes; the sorts below take a number of
// rows.
BENCHMARK(BM_ReadOnlyReference)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDetectSjis)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDetectUtf8)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDetectEuc)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadFromFile)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);
// One pass per size keeps the run short, since the untimed refill would otherwise be repeated too.
// The three sizes give the complexity fit its points.
BENCHMARK(BM_StdStableSortReference)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MergeSort)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_QuickSort)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_FileSort)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
