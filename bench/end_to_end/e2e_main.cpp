// The program as a user runs it against the tools a user would pick
// instead, end to end: "parvell /t" on the offscreen platform with a
// generated settings folder holding one mirroring entry, "rsync -a --delete",
// "rclone sync", a FreeFileSync mirror batch and the floor program on the same
// tree, interleaved, with a cold page cache (when run as root) and a warm one;
// every copy is checked against the source. See README.md.
//
//   bench_end_to_end [--files N] [--deep-files N] [--reps R]
//                    [--trees small,deep,usr,large] [--cache cold,warm]
//                    [--scenarios 0,1,2,3] [--large-count K] [--large-mb M]
//                    [--rclone PATH] [--ffs PATH --ffs-display :N]
//                    [--floor PATH] [--before PATH] [--cp] [--work DIR] [--parvell PATH] [--keep]

#include "e2e_check.h"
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
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The defaults hold for options not given on the command line. Bench keeps a reference to this
// object, so it must outlive the Bench.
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
    bool withCp = false;
    // 0 means that the deep tree takes its size from files.
    int deepFiles = 0;
    // Numbers into Scenarios, kept as text; an empty list runs all four.
    QStringList scenarios;
    // An empty path leaves the tool out of the rounds; floor stands for two tools, with and
    // without --delete-first.
    std::string rclone, ffs, floor;
    // An earlier build of the program, run beside it as "before".
    std::string before;
    QString ffsDisplay;
};

// Walks the arguments once, and a later option overwrites an earlier one of the same name. An
// unknown argument ends the program with code 2 before anything is created on disk.
Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the argument it returns, so the loop does not read a value as an option.
        // With "--reps 3 --cp" the value is "3" and the next turn sees "--cp". At the end of the
        // list it returns an empty string, which toInt turns into 0; for --reps that is raised to
        // 1.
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
        else if (a == "--deep-files")
            o.deepFiles = value().toInt();
        else if (a == "--scenarios")
            o.scenarios = value().split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == "--cp")
            o.withCp = true;
        else if (a == "--rclone")
            o.rclone = value().toStdString();
        else if (a == "--ffs")
            o.ffs = value().toStdString();
        else if (a == "--ffs-display")
            o.ffsDisplay = value();
        else if (a == "--before")
            o.before = value().toStdString();
        else if (a == "--floor")
            o.floor = value().toStdString();
        else if (a == "--keep")
            o.keep = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            std::exit(2);
        }
    }
    // Paths below are made by plain joining, such as work + "home/", so the slash has to be there:
    // "/tmp/x" becomes "/tmp/x/".
    if (!o.work.endsWith(QLatin1Char('/')))
        o.work += QLatin1Char('/');
    return o;
}

// Takes a copy because it sorts, which leaves the caller's rounds in the order they ran. An even
// count gives the mean of the middle two: 3, 1, 10, 2 sorts to 1, 2, 3, 10 and gives 2.5. An empty
// list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Errors go into ec and are dropped, so removing a folder that does not exist yet is no special
// case for the callers.
void removeTree(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
}

// The copied and error counts of the newest job log.
QString logCounts(const QString& settings)
{
    QFile log(settings + QStringLiteral("log/ParvellLog1.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("no log");
    const QString text = QString::fromUtf8(log.readAll());
    // The patterns must match the wording of the log exactly. A sentence that is not found leaves
    // its number blank in the result, which differs from a reported 0.
    const auto copied = QRegularExpression(QStringLiteral("(\\d+)個のファイルをコピーしました。")).match(text);
    const auto errors = QRegularExpression(QStringLiteral("(\\d+)件のエラーが発生しました。")).match(text);
    return QStringLiteral("%1 copied, %2 errors").arg(copied.captured(1), errors.captured(1));
}

// One program the benchmark runs on every round, into its own copy.
struct Tool {
    // The name does more than label the output: it is the key of the maps in Row, and runTree and
    // print compare it with "parvell" and "before" to choose between job time and process time.
    // Renaming a tool means changing those places too.
    QString name;
    QString copy;
    E2eRun (*run)(const class Bench&, const QString& source, const QString& copy, bool cold) = nullptr;
};

// One line of the final table: a tree, a cache state and a scenario. The lists gain one entry per
// round, and print reduces them to medians.
struct Row {
    QString tree, cache, scenario;
    // Per tool (parvell's job time first, then its process time apart).
    std::map<QString, std::vector<double>> seconds, peakKb;
    // Whole-process times of "parvell" alone, whose entry in seconds holds the job time.
    std::vector<double> process;
    QString counts;
    // Per tool: whether its copy matched the source after the last round.
    std::map<QString, QString> check;
};

// The position is the number that --scenarios takes, and runTree also compares the texts by
// position. The order matters: "first copy" leaves behind the copies that the later scenarios
// update.
const char* const Scenarios[] = {"first copy", "no change", "1 % changed", "10 % deleted + 1 % added"};

// Runs the tools and collects their times. The constructor prepares private homes and
// environments, runTree adds one Row per cache state and scenario for a tree, and print shows the
// rows gathered so far, so it comes last.
class Bench {
public:
    explicit Bench(const Options& o) : m_o(o)
    {
        // The home lies inside the work folder, so the tools started here find neither the user's
        // own settings nor his trash, and it goes away with the work folder.
        m_home = o.work + QStringLiteral("home/");
        m_settings = m_home + QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/");
        // The XDG base directory rules want the runtime folder to be open to its owner alone,
        // hence mode 0700 on the next line.
        QDir().mkpath(m_home + QStringLiteral("runtime"));
        ::chmod(QFile::encodeName(m_home + QStringLiteral("runtime")).constData(), 0700);
        QDir().mkpath(m_home + QStringLiteral("data"));
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // Matched against the start of each "NAME=value" entry. "HOME=" includes the sign so
            // that a variable such as HOMEPAGE stays, while "XDG_" drops the whole family.
            // Dropping the old entries first keeps a name from appearing twice once the new ones
            // are added.
            static const char* const Replaced[] = {
                "HOME=", "XDG_", "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "PARVELL_", "RCLONE_"};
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
        m_env.push_back("RCLONE_CONFIG=" + home + "rclone.conf");
        // The inherited DISPLAY was dropped above, so without --ffs-display the tools get none.
        if (!o.ffsDisplay.isEmpty())
            m_env.push_back("DISPLAY=" + o.ffsDisplay.toStdString());
        // The earlier build has a home and settings of its own.
        m_beforeHome = o.work + QStringLiteral("home-before/");
        m_beforeSettings = m_beforeHome + QStringLiteral("config/Corvane_Ridge SoftWare/Parvell/");
        QDir().mkpath(m_beforeHome + QStringLiteral("runtime"));
        ::chmod(QFile::encodeName(m_beforeHome + QStringLiteral("runtime")).constData(), 0700);
        QDir().mkpath(m_beforeHome + QStringLiteral("data"));
        const std::string before = m_beforeHome.toStdString();
        // Copies the finished m_env, so anything meant for both builds must be added before this
        // loop. The home and XDG entries are skipped here and set again below with the other
        // folder.
        for (const std::string& entry : m_env) {
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0)
                continue;
            m_beforeEnv.push_back(entry);
        }
        m_beforeEnv.push_back("HOME=" + before);
        m_beforeEnv.push_back("XDG_CONFIG_HOME=" + before + "config");
        m_beforeEnv.push_back("XDG_RUNTIME_DIR=" + before + "runtime");
        m_beforeEnv.push_back("XDG_DATA_HOME=" + before + "data");
    }

    // Takes one kind of tree through the whole measurement: generate the source, write the
    // settings, then run the chosen scenarios for each cache state. Failure to prepare the tree or
    // the settings ends the program, as no round could be compared without them.
    void runTree(const QString& kind)
    {
        const QString base = m_o.work + kind + QLatin1Char('/');
        const QString source = base + QStringLiteral("source/");
        removeTree(base);
        // The two builds of the program stand side by side; which of them
        // runs first changes every round (see below).
        std::vector<Tool> tools{{QStringLiteral("parvell"), base + QStringLiteral("parvell/"), &Bench::runParvell}};
        // Optional tools join if a path was given. The program has to stay in slot 0, because the
        // settings written below name tools[0].copy as the mirror.
        if (!m_o.before.empty())
            tools.push_back({QStringLiteral("before"), base + QStringLiteral("before/"), &Bench::runBefore});
        tools.push_back({QStringLiteral("rsync"), base + QStringLiteral("rsync/"), &Bench::runRsync});
        if (!m_o.rclone.empty())
            tools.push_back({QStringLiteral("rclone"), base + QStringLiteral("rclone/"), &Bench::runRclone});
        if (!m_o.ffs.empty())
            tools.push_back({QStringLiteral("ffs"), base + QStringLiteral("ffs/"), &Bench::runFfs});
        if (!m_o.floor.empty())
            tools.push_back({QStringLiteral("floor"), base + QStringLiteral("floor/"), &Bench::runFloor});
        if (!m_o.floor.empty())
            tools.push_back({QStringLiteral("floor2"), base + QStringLiteral("floor2/"), &Bench::runFloorDeleteFirst});
        const QString cpCopy = base + QStringLiteral("cp/");
        E2eTree tree;
        std::fprintf(stderr, "generating the %s tree...\n", qPrintable(kind));
        // Stays false for a kind that no branch knows, so a misspelt name in --trees ends in the
        // message below.
        bool ok = false;
        if (kind == QLatin1String("small"))
            ok = GenerateSmallTree(source, m_o.files, 20240517, tree);
        else if (kind == QLatin1String("deep"))
            ok = GenerateDeepTree(source, m_o.deepFiles > 0 ? m_o.deepFiles : m_o.files, 20240518, tree);
        else if (kind == QLatin1String("usr"))
            ok = GenerateSystemTree(source, QStringLiteral("/usr"), m_o.files, tree);
        else if (kind == QLatin1String("large"))
            ok = GenerateLargeTree(source, m_o.largeCount, m_o.largeMb, 20240519, tree);
        if (!ok) {
            std::fprintf(stderr, "could not generate the %s tree under %s\n", qPrintable(kind), qPrintable(base));
            std::exit(1);
        }
        std::printf("tree %s: %zu files, %d folders, %.1f MB\n", qPrintable(kind), tree.files.size(), tree.folders,
                    double(tree.bytes) / 1e6);
        std::fflush(stdout);
        // The program's mirror is the tool's copy.
        if (!WriteMirroringSettings(m_settings, source, tools[0].copy)) {
            std::fprintf(stderr, "could not write the settings under %s\n", qPrintable(m_settings));
            std::exit(1);
        }
        if (!m_o.before.empty()
            && !WriteMirroringSettings(m_beforeSettings, source, base + QStringLiteral("before/"))) {
            std::fprintf(stderr, "could not write the settings under %s\n", qPrintable(m_beforeSettings));
            std::exit(1);
        }
        // cp cannot update or delete like a mirror, so it takes part in the first-copy rounds
        // alone: for the large tree in any case, for the others with --cp.
        const bool withCp = kind == QLatin1String("large") || m_o.withCp;
        // Goes on counting through the scenarios and cache states, so each change to the tree gets
        // a number of its own.
        int round = 0;
        // Without the first-copy rounds, every copy is made once untimed.
        if (!m_o.scenarios.isEmpty() && !m_o.scenarios.contains(QStringLiteral("0"))) {
            for (const Tool& tool : tools)
                tool.run(*this, source, tool.copy, false);
        }
        for (const QString& cache : m_o.caches) {
            // Any word other than "cold" runs as warm and appears in the table as it was typed.
            const bool cold = cache == QLatin1String("cold");
            for (int which = 0; which < 4; ++which) {
                const char* scenario = Scenarios[which];
                if (!m_o.scenarios.isEmpty() && !m_o.scenarios.contains(QString::number(which)))
                    continue;
                const bool churn = std::strcmp(scenario, Scenarios[3]) == 0;
                const bool first = std::strcmp(scenario, Scenarios[0]) == 0;
                Row row;
                row.tree = kind;
                // When the cache cannot be dropped, a cold row is labelled "warm only", so its
                // times are not taken for cold ones.
                row.cache = cold ? (m_canDrop ? QStringLiteral("cold") : QStringLiteral("warm only")) : cache;
                row.scenario = QString::fromLatin1(scenario);
                std::vector<E2eChurn> churns;
                for (int rep = 0; rep < m_o.reps; ++rep) {
                    if (first) {
                        // With the copies gone before the clock starts, each round writes
                        // everything anew.
                        for (const Tool& tool : tools)
                            removeTree(tool.copy);
                        removeTree(cpCopy);
                    } else if (std::strcmp(scenario, Scenarios[2]) == 0) {
                        ChangeOnePercent(tree, round++);
                    } else if (churn) {
                        // The tree is changed before the tools run, so they all face the same
                        // difference. The record is kept for the undoing after the last round.
                        churns.push_back(DeleteTenAddOnePercent(tree, round++));
                    }
                    // What earlier rounds put into the trash is emptied
                    // untimed: every round meets the same trash.
                    removeTree(m_home + QStringLiteral("data/Trash/"));
                    removeTree(m_beforeHome + QStringLiteral("data/Trash/"));
                    // Each round starts with another program, so none always
                    // meets the others' written-back pages or a warmer cache;
                    // and the two builds of the program swap places every
                    // other round, so each follows the same programs as often
                    // as the other (the same build in both slots measured 15 %
                    // apart with a fixed order).
                    std::vector<const Tool*> order;
                    // Round rep starts with tool rep modulo the number of tools. With parvell,
                    // before and rsync, round 0 runs them in that order. Round 1 turns this into
                    // before, rsync, parvell, and the swap below makes it parvell, rsync, before.
                    for (size_t k = 0; k < tools.size(); ++k)
                        order.push_back(&tools[(k + size_t(rep)) % tools.size()]);
                    if (rep % 2 == 1) {
                        // Returns the end of order for a name that is not there. Without an
                        // earlier build the test below fails and the rotation stands as it is.
                        auto slot = [&](const char* name) {
                            return std::find_if(order.begin(), order.end(),
                                                [&](const Tool* t) { return t->name == QLatin1String(name); });
                        };
                        const auto program = slot("parvell");
                        const auto before = slot("before");
                        if (program != order.end() && before != order.end())
                            std::iter_swap(program, before);
                    }
                    for (const Tool* each : order) {
                        const Tool& tool = *each;
                        const E2eRun r = tool.run(*this, source, tool.copy, cold);
                        const bool program =
                            tool.name == QLatin1String("parvell") || tool.name == QLatin1String("before");
                        // For the two builds of the program a negative job time counts as a
                        // failure as well, even when the process itself ended well. A failure is
                        // reported and the rounds go on.
                        if (!r.ok || (program && r.jobSeconds < 0))
                            std::fprintf(stderr, "  %s: a run failed\n", qPrintable(tool.name));
                        if (tool.name == QLatin1String("before")) {
                            row.seconds[tool.name].push_back(r.jobSeconds);
                        } else if (tool.name == QLatin1String("parvell")) {
                            // Job time and process time go into separate lists, because the table
                            // compares the job time with the other tools and shows the process
                            // time beside it.
                            row.seconds[tool.name].push_back(r.jobSeconds);
                            row.process.push_back(r.seconds);
                            // Read straight after the run, before another one can replace the
                            // newest log. Each round overwrites the text, so the table shows the
                            // counts of the last.
                            row.counts = logCounts(m_settings);
                        } else {
                            row.seconds[tool.name].push_back(r.seconds);
                        }
                        row.peakKb[tool.name].push_back(double(r.peakKb));
                        std::fprintf(
                            stderr, "  %s %s %s #%d %s: %.3f s%s\n", qPrintable(kind), qPrintable(row.cache), scenario,
                            rep + 1, qPrintable(tool.name), program ? r.jobSeconds : r.seconds,
                            tool.name == QLatin1String("parvell") ? qPrintable(
                                QStringLiteral(" (process %1 s; %2)").arg(r.seconds, 0, 'f', 3).arg(row.counts))
                                                                  : "");
                    }
                    // Runs after the rotation and outside it, and its copy is not among those
                    // checked below.
                    if (withCp && first) {
                        const E2eRun c = runCp(source, cpCopy, cold);
                        row.seconds[QStringLiteral("cp")].push_back(c.seconds);
                    }
                }
                // Every copy must hold what the source holds: no program
                // wins by leaving work undone.
                const E2eDigest want = DigestTree(source);
                for (const Tool& tool : tools) {
                    const E2eDigest got = DigestTree(tool.copy);
                    row.check[tool.name] = got == want
                                               ? QStringLiteral("ok")
                                               : QStringLiteral("MISMATCH %1/%2 files").arg(got.files).arg(want.files);
                }
                m_rows.push_back(row);
                if (churn) {
                    // Newest first: a later churn was made on the tree that the earlier ones had
                    // left, so it has to be taken back before them.
                    for (auto it = churns.rbegin(); it != churns.rend(); ++it)
                        UndoChurn(tree, *it);
                }
            }
        }
        if (!m_o.keep)
            removeTree(base);
    }

    // Prints one line per Row in the order the rows were measured. A tool that did not run shows
    // "-" for its time.
    void print() const
    {
        std::printf("\nmedian of %d rounds, seconds; parvell = its job time (process time apart, with the fixed timers "
                    "of a scheduled run)\n",
                    m_o.reps);
        std::printf("best = the fastest of rsync, rclone and FreeFileSync in the same rounds\n");
        std::printf("%-6s %-9s %-25s %8s %8s %8s %8s %8s %8s %8s %8s %8s %7s %7s %7s %7s %7s %s\n", "tree", "cache",
                    "scenario", "parvell", "process", "before", "rsync", "rclone", "ffs", "floor", "floor2", "cp -a",
                    "/best", "/floor", "/floor2", "MB", "rs MB", "last job; checks");
        for (const Row& row : m_rows) {
            auto med = [&](const char* name) {
                // -1 marks a tool without times in this row; cell, the search for the best and
                // ratio all treat it as missing.
                const auto it = row.seconds.find(QString::fromLatin1(name));
                return it == row.seconds.end() ? -1.0 : median(it->second);
            };
            auto cell = [](double v) { return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', 3); };
            const double job = med("parvell");
            // The smallest positive median of the three peers; the earlier build, the floors and
            // cp do not compete. With rsync at 2.0, rclone at 3.0 and no ffs it is 2.0, and a job
            // time of 2.5 gives a "/best" of 1.25.
            double best = -1;
            for (const char* peer : {"rsync", "rclone", "ffs"}) {
                const double v = med(peer);
                if (v > 0 && (best < 0 || v < best))
                    best = v;
            }
            const double floorTime = med("floor");
            const double floor2Time = med("floor2");
            QString checks = row.counts;
            for (const auto& [name, result] : row.check)
                checks += QStringLiteral("; %1 %2").arg(name, result);
            // The runs record kilobytes; dividing by 1024 gives the megabytes of the table. A tool
            // that did not run shows 0.0.
            auto peak = [&](const char* name) {
                const auto it = row.peakKb.find(QString::fromLatin1(name));
                return it == row.peakKb.end() ? 0.0 : median(it->second) / 1024;
            };
            // Above 1 the program was slower than what it is compared with, below 1 faster.
            auto ratio = [&](double to) { return to > 0 ? QString::number(job / to, 'f', 2) : QStringLiteral("-"); };
            std::printf("%-6s %-9s %-25s %8s %8s %8s %8s %8s %8s %8s %8s %8s %7s %7s %7s %7.1f %7.1f %s\n",
                        qPrintable(row.tree), qPrintable(row.cache), qPrintable(row.scenario), qPrintable(cell(job)),
                        qPrintable(cell(median(row.process))), qPrintable(cell(med("before"))),
                        qPrintable(cell(med("rsync"))), qPrintable(cell(med("rclone"))), qPrintable(cell(med("ffs"))),
                        qPrintable(cell(floorTime)), qPrintable(cell(floor2Time)), qPrintable(cell(med("cp"))),
                        qPrintable(ratio(best)), qPrintable(ratio(floorTime)), qPrintable(ratio(floor2Time)),
                        peak("parvell"), peak("rsync"), qPrintable(checks));
        }
    }

    bool canDrop() const { return m_canDrop; }

private:
    // Called before RunTimed, so its own cost stays out of the measured time. In the warm case
    // sync writes out what the previous tool left dirty, which would otherwise burden the next
    // one.
    void prepare(bool cold) const
    {
        if (cold)
            DropCaches();
        else
            ::sync();
    }

    // One file per name, and the two floor variants pass different names so that they do not share
    // one.
    std::string errorFile(const char* tool) const
    {
        return (m_o.work + QString::fromLatin1(tool) + QStringLiteral(".err")).toStdString();
    }

    // Takes off the last character unseen, so the folder must end in a slash, as the paths built
    // in runTree do: "/w/small/source/" becomes "/w/small/source".
    static std::string bare(const QString& folder)
    {
        QString path = folder;
        path.chop(1);
        return QFile::encodeName(path).toStdString();
    }

    // Source and copy are ignored here: the program takes them from the settings that runTree
    // wrote, so those must exist before the first run.
    static E2eRun runParvell(const Bench& b, const QString&, const QString&, bool cold)
    {
        b.prepare(cold);
        return RunTimed({b.m_o.parvell, "/t"}, b.m_env, b.errorFile("parvell"));
    }

    static E2eRun runBefore(const Bench& b, const QString&, const QString&, bool cold)
    {
        b.prepare(cold);
        return RunTimed({b.m_o.before, "/t"}, b.m_beforeEnv, b.errorFile("before"));
    }

    // The paths keep their slash on purpose of meaning: "source/" tells rsync to copy the contents
    // of the folder, while "source" would create a folder of that name inside the copy.
    static E2eRun runRsync(const Bench& b, const QString& source, const QString& copy, bool cold)
    {
        b.prepare(cold);
        return RunTimed({"rsync", "-a", "--delete", source.toStdString(), copy.toStdString()}, b.m_env,
                        b.errorFile("rsync"));
    }

    static E2eRun runRclone(const Bench& b, const QString& source, const QString& copy, bool cold)
    {
        b.prepare(cold);
        return RunTimed({b.m_o.rclone, "sync", bare(source), bare(copy)}, b.m_env, b.errorFile("rclone"));
    }

    static E2eRun runFfs(const Bench& b, const QString& source, const QString& copy, bool cold)
    {
        const QString batch = b.m_o.work + QStringLiteral("mirror.ffs_batch");
        QFile file(batch);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(FfsBatch(bare(source), bare(copy)).toUtf8());
        file.close();
        // Comes after the batch file is written, so that write is flushed too and does not fall
        // into the timed run.
        b.prepare(cold);
        E2eRun r = RunTimed({b.m_o.ffs, batch.toStdString()}, b.m_env, b.errorFile("ffs"));
        // 1 says "done, with warnings" (a copy folder it had to create).
        return r;
    }

    static E2eRun runFloor(const Bench& b, const QString& source, const QString& copy, bool cold)
    {
        b.prepare(cold);
        return RunTimed({b.m_o.floor, bare(source), bare(copy)}, b.m_env, b.errorFile("floor"));
    }

    // The floor that removes in a pass of its own before it copies.
    static E2eRun runFloorDeleteFirst(const Bench& b, const QString& source, const QString& copy, bool cold)
    {
        b.prepare(cold);
        return RunTimed({b.m_o.floor, "--delete-first", bare(source), bare(copy)}, b.m_env, b.errorFile("floor2"));
    }

    // The copy must not exist yet: cp would then put the source folder inside it and not make it
    // the copy. runTree removes it before each first-copy round.
    E2eRun runCp(const QString& source, const QString& copy, bool cold) const
    {
        prepare(cold);
        return RunTimed({"cp", "-a", bare(source), bare(copy)}, m_env, errorFile("cp"));
    }

    // A FreeFileSync batch job: mirror left to right by time and size,
    // deletions for good, no dialogs.
    static QString FfsBatch(const std::string& left, const std::string& right)
    {
        // The paths are escaped because a folder name may hold "&" or "<", which would break the
        // XML. Both are filled in by one arg call, so a "%2" inside the left path is not replaced
        // by the right one.
        return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<FreeFileSync XmlType="BATCH" XmlFormat="17">
    <Compare><Variant>TimeAndSize</Variant><Symlinks>Exclude</Symlinks><IgnoreTimeShift/></Compare>
    <Synchronize><Variant>Mirror</Variant><DetectMovedFiles>false</DetectMovedFiles>
        <DeletionPolicy>Permanent</DeletionPolicy><VersioningFolder Style="Replace"/></Synchronize>
    <Filter><Include><Item>*</Item></Include><Exclude/><TimeSpan Type="None">0</TimeSpan>
        <SizeMin Unit="None">0</SizeMin><SizeMax Unit="None">0</SizeMax></Filter>
    <FolderPairs><Pair><Left>%1</Left><Right>%2</Right></Pair></FolderPairs>
    <Errors Ignore="true" Retry="0" Delay="5"/>
    <PostSyncCommand Condition="Completion"/>
    <LogFolder/>
    <EmailNotification Condition="Always"/>
    <Batch><ProgressDialog Minimized="true" AutoClose="true"/><ErrorDialog>Cancel</ErrorDialog>
        <PostSyncAction>None</PostSyncAction></Batch>
</FreeFileSync>
)")
            .arg(QString::fromStdString(left).toHtmlEscaped(), QString::fromStdString(right).toHtmlEscaped());
    }

    const Options& m_o;
    QString m_home;
    QString m_settings;
    std::vector<std::string> m_env;
    QString m_beforeHome;
    QString m_beforeSettings;
    std::vector<std::string> m_beforeEnv;
    // Filled by runTree and read by print.
    std::vector<Row> m_rows;
    // Asked once, when the Bench is made, and used for both the row labels and the notice in main.
    bool m_canDrop = CanDropCaches();
};

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    // Checked first, so a wrong path ends the run before a folder is made or a large tree
    // generated.
    if (::access(o.parvell.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no program at %s\n", o.parvell.c_str());
        return 1;
    }
    // Everything under the work folder is deleted at the end: only a new or
    // empty folder is taken.
    const QDir work(o.work);
    // Must come before the Bench, whose constructor already creates folders in here. Hidden
    // entries count as well, so a folder holding just a dot file is refused. After a run with
    // --keep the same folder is refused too, and the next run needs another one or an emptied one.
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
    // The table comes after the last tree; progress goes to stderr in the meantime, so the output
    // can be redirected without it.
    bench.print();
    if (!o.keep) {
        removeTree(o.work);
        QDir().rmdir(o.work);
    }
    return 0;
}
