// The program as a user runs it against rsync, end to end: "parvell /t" on
// the offscreen platform with a generated settings folder holding one
// mirroring entry, and "rsync -a --delete" on the same tree, interleaved,
// with a cold page cache (when run as root) and a warm one. See README.md.
//
//   bench_end_to_end [--files N] [--reps R] [--trees small,deep,large]
//                    [--cache cold,warm] [--large-count K] [--large-mb M]
//                    [--work DIR] [--parvell PATH] [--keep]

#include "e2e_runner.h"
#include "e2e_settings.h"
#include "e2e_trees.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Options {
    int files = 100000;
    int reps = 5;
    int largeCount = 4;
    int largeMb = 100;
    QStringList trees{QStringLiteral("small"), QStringLiteral("deep"), QStringLiteral("large")};
    QStringList caches{QStringLiteral("cold"), QStringLiteral("warm")};
    QString work = QStringLiteral("/tmp/parvell-e2e/");
    std::string parvell = PARVELL_BINARY;
    bool keep = false;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> QString { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
        if (a == "--files")
            o.files = value().toInt();
        else if (a == "--reps")
            o.reps = std::max(1, value().toInt());
        else if (a == "--large-count")
            o.largeCount = value().toInt();
        else if (a == "--large-mb")
            o.largeMb = value().toInt();
        else if (a == "--trees")
            o.trees = value().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == "--cache")
            o.caches = value().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == "--work")
            o.work = value();
        else if (a == "--parvell")
            o.parvell = value().toStdString();
        else if (a == "--keep")
            o.keep = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            std::exit(2);
        }
    }
    if (!o.work.endsWith(QLatin1Char('/')))
        o.work += QLatin1Char('/');
    return o;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void removeTree(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
}

long countFiles(const QString& root)
{
    long n = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// The copied and error counts of the newest job log.
QString logCounts(const QString& settings)
{
    QFile log(settings + QStringLiteral("log/ParvellLog1.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("no log");
    const QString text = QString::fromUtf8(log.readAll());
    const auto copied = QRegularExpression(QStringLiteral("(\\d+)個のファイルをコピーしました。")).match(text);
    const auto errors = QRegularExpression(QStringLiteral("(\\d+)件のエラーが発生しました。")).match(text);
    return QStringLiteral("%1 copied, %2 errors").arg(copied.captured(1), errors.captured(1));
}

struct Row {
    QString tree, cache, scenario;
    std::vector<double> job, process, rsync, cp, paired;
    std::vector<double> jobPeak, rsyncPeak;
    QString counts;
    long parvellFiles = 0, rsyncFiles = 0;
};

class Bench {
public:
    explicit Bench(const Options& o) : m_o(o)
    {
        m_home = o.work + QStringLiteral("home/");
        m_settings = m_home + QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/");
        QDir().mkpath(m_home + QStringLiteral("runtime"));
        ::chmod(QFile::encodeName(m_home + QStringLiteral("runtime")).constData(), 0700);
        QDir().mkpath(m_home + QStringLiteral("data"));
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            static const char* const Replaced[] = {"HOME=", "XDG_", "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=",
                                                   "PARVELL_"};
            bool keep = true;
            for (const char* prefix : Replaced)
                keep = keep && entry.rfind(prefix, 0) != 0;
            if (keep)
                m_env.push_back(entry);
        }
        const std::string home = m_home.toStdString();
        m_env.push_back("HOME=" + home);
        m_env.push_back("XDG_CONFIG_HOME=" + home + "config");
        m_env.push_back("XDG_RUNTIME_DIR=" + home + "runtime");
        m_env.push_back("XDG_DATA_HOME=" + home + "data");
        m_env.push_back("QT_QPA_PLATFORM=offscreen");
        m_env.push_back("PARVELL_JOB_TIMING=1");
    }

    void runTree(const QString& kind)
    {
        const QString base = m_o.work + kind + QLatin1Char('/');
        const QString source = base + QStringLiteral("source/");
        const QString mirror = base + QStringLiteral("parvell/");
        const QString rsyncCopy = base + QStringLiteral("rsync/");
        const QString cpCopy = base + QStringLiteral("cp/");
        removeTree(base);
        E2eTree tree;
        std::fprintf(stderr, "generating the %s tree...\n", qPrintable(kind));
        bool ok = false;
        if (kind == QLatin1String("small"))
            ok = GenerateSmallTree(source, m_o.files, 20240517, tree);
        else if (kind == QLatin1String("deep"))
            ok = GenerateDeepTree(source, m_o.files, 20240518, tree);
        else if (kind == QLatin1String("large"))
            ok = GenerateLargeTree(source, m_o.largeCount, m_o.largeMb, 20240519, tree);
        if (!ok) {
            std::fprintf(stderr, "could not generate the %s tree under %s\n", qPrintable(kind), qPrintable(base));
            std::exit(1);
        }
        std::printf("tree %s: %zu files, %d folders, %.1f MB\n", qPrintable(kind), tree.files.size(), tree.folders,
                    double(tree.bytes) / 1e6);
        std::fflush(stdout);
        if (!WriteMirroringSettings(m_settings, source, mirror)) {
            std::fprintf(stderr, "could not write the settings under %s\n", qPrintable(m_settings));
            std::exit(1);
        }
        const bool withCp = kind == QLatin1String("large");
        int round = 0;
        for (const QString& cache : m_o.caches) {
            const bool cold = cache == QLatin1String("cold");
            for (const char* scenario : {"first copy", "no change", "1 % changed"}) {
                Row row;
                row.tree = kind;
                row.cache = cold ? (m_canDrop ? QStringLiteral("cold") : QStringLiteral("warm only")) : cache;
                row.scenario = QString::fromLatin1(scenario);
                for (int rep = 0; rep < m_o.reps; ++rep) {
                    if (std::strcmp(scenario, "first copy") == 0) {
                        removeTree(mirror);
                        removeTree(rsyncCopy);
                        removeTree(cpCopy);
                    } else if (std::strcmp(scenario, "1 % changed") == 0) {
                        ChangeOnePercent(tree, round++);
                    }
                    // Alternate who goes first, so neither always meets the
                    // other's written-back pages or a warmer cache.
                    const bool parvellFirst = rep % 2 == 0;
                    E2eRun p, r;
                    if (parvellFirst)
                        p = runParvell(cold);
                    r = runRsync(source, rsyncCopy, cold);
                    if (!parvellFirst)
                        p = runParvell(cold);
                    if (withCp && std::strcmp(scenario, "first copy") == 0) {
                        const E2eRun c = runCp(source, cpCopy, cold);
                        row.cp.push_back(c.seconds);
                    }
                    if (!p.ok || !r.ok || p.jobSeconds < 0)
                        std::fprintf(stderr, "  a run failed (parvell %d, job time %s, rsync %d)\n", p.ok,
                                     p.jobSeconds < 0 ? "missing" : "read", r.ok);
                    row.job.push_back(p.jobSeconds);
                    row.process.push_back(p.seconds);
                    row.rsync.push_back(r.seconds);
                    row.paired.push_back(r.seconds > 0 ? p.jobSeconds / r.seconds : 0);
                    row.jobPeak.push_back(double(p.peakKb));
                    row.rsyncPeak.push_back(double(r.peakKb));
                    row.counts = logCounts(m_settings);
                    std::fprintf(stderr, "  %s %s %s #%d: parvell job %.3f s (process %.3f s), rsync %.3f s; %s\n",
                                 qPrintable(kind), qPrintable(row.cache), scenario, rep + 1, p.jobSeconds, p.seconds,
                                 r.seconds, qPrintable(row.counts));
                }
                row.parvellFiles = countFiles(mirror);
                row.rsyncFiles = countFiles(rsyncCopy);
                m_rows.push_back(row);
            }
        }
        if (!m_o.keep)
            removeTree(base);
    }

    void print() const
    {
        std::printf("\nmedian of %d; ratio = parvell job time / rsync; paired = median of the per-round ratios\n",
                    m_o.reps);
        std::printf("fixed timers of a scheduled run (start 2 s, close wait 3 s, polled) are in the process time only\n");
        std::printf("%-6s %-9s %-12s %9s %9s %9s %7s %7s %9s %7s %8s %8s %s\n", "tree", "cache", "scenario",
                    "job s", "process s", "rsync s", "ratio", "paired", "cp -a s", "job/cp", "peak MB", "rsync MB",
                    "last job / files in both copies");
        for (const Row& row : m_rows) {
            const double job = median(row.job);
            const double rs = median(row.rsync);
            const double cp = median(row.cp);
            std::printf("%-6s %-9s %-12s %9.3f %9.3f %9.3f %7.2f %7.2f ", qPrintable(row.tree), qPrintable(row.cache),
                        qPrintable(row.scenario), job, median(row.process), rs, rs > 0 ? job / rs : 0,
                        median(row.paired));
            if (row.cp.empty())
                std::printf("%9s %7s ", "-", "-");
            else
                std::printf("%9.3f %7.2f ", cp, cp > 0 ? job / cp : 0);
            std::printf("%8.1f %8.1f %s / %ld, %ld\n", median(row.jobPeak) / 1024, median(row.rsyncPeak) / 1024,
                        qPrintable(row.counts), row.parvellFiles, row.rsyncFiles);
        }
    }

    bool canDrop() const { return m_canDrop; }

private:
    void prepare(bool cold) const
    {
        if (cold)
            DropCaches();
        else
            ::sync();
    }

    E2eRun runParvell(bool cold) const
    {
        prepare(cold);
        return RunTimed({m_o.parvell, "/t"}, m_env, (m_o.work + QStringLiteral("parvell.err")).toStdString());
    }

    E2eRun runRsync(const QString& source, const QString& copy, bool cold) const
    {
        prepare(cold);
        return RunTimed({"rsync", "-a", "--delete", source.toStdString(), copy.toStdString()}, m_env,
                        (m_o.work + QStringLiteral("rsync.err")).toStdString());
    }

    E2eRun runCp(const QString& source, const QString& copy, bool cold) const
    {
        prepare(cold);
        QString from = source;
        from.chop(1);
        QString to = copy;
        to.chop(1);
        return RunTimed({"cp", "-a", from.toStdString(), to.toStdString()}, m_env,
                        (m_o.work + QStringLiteral("cp.err")).toStdString());
    }

    const Options& m_o;
    QString m_home;
    QString m_settings;
    std::vector<std::string> m_env;
    std::vector<Row> m_rows;
    bool m_canDrop = CanDropCaches();
};

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    if (::access(o.parvell.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no program at %s\n", o.parvell.c_str());
        return 1;
    }
    // Everything under the work folder is deleted at the end: only a new or
    // empty folder is taken.
    const QDir work(o.work);
    if ((work.exists() && !work.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        || !QDir().mkpath(o.work)) {
        std::fprintf(stderr, "the work folder %s must be new or empty\n", qPrintable(o.work));
        return 1;
    }
    Bench bench(o);
    if (o.caches.contains(QStringLiteral("cold")) && !bench.canDrop())
        std::printf("not root: the page cache cannot be dropped, cold runs are warm only\n");
    for (const QString& kind : o.trees)
        bench.runTree(kind);
    bench.print();
    if (!o.keep) {
        removeTree(o.work);
        QDir().rmdir(o.work);
    }
    return 0;
}
