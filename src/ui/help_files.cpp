/*
 * Finds the help collection on disk, turns its pages into plain text and searches that text. A
 * caller first gets a path from FindHelpCollection, or the message of HelpMissingText when it is
 * empty, and passes the path to ReadHelpPages. The pages read there are the input of
 * SearchHelpPages, which works in memory alone and can be run for each query.
 */
#include "ui/help_files.h"

#include <QDir>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString CollectionName = QStringLiteral("parvell.qhc");
const QString PagesName = QStringLiteral("parvell.qch");

QString PagesBeside(const QString& collection)
{
    return QFileInfo(collection).absolutePath() + QLatin1Char('/') + PagesName;
}

QString TitleOf(const QString& html)
{
    // The shortest match ends at the first closing tag; a title may run over several lines.
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? HelpPlainText(m.captured(1)) : QString();
}

QString Folded(const QString& text)
{
    // Full-width Latin letters and digits fold onto their ASCII forms, so
    // "ＦＡＴ" finds "FAT".
    QString out = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    return out;
}

} // namespace

QStringList HelpCollectionPlaces(const QString& programFolder)
{
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // For "/usr/bin" these are "/usr/bin/help/parvell.qhc" and
    // "/usr/share/parvell/help/parvell.qhc"; cleanPath resolves the "..".
    return {QDir::cleanPath(folder + QStringLiteral("help/") + CollectionName),
            QDir::cleanPath(folder + QStringLiteral("../share/parvell/help/") + CollectionName)};
}

QString FindHelpCollection(const QString& programFolder)
{
    // An empty folder would turn the places into paths relative to the current directory.
    if (programFolder.isEmpty())
        return QString();
    for (const QString& place : HelpCollectionPlaces(programFolder)) {
        if (QFileInfo(place).isFile() && QFileInfo(PagesBeside(place)).isFile())
            return place;
    }
    return QString();
}

QString HelpMissingText(const QString& programFolder)
{
    QString places;
    for (const QString& place : HelpCollectionPlaces(programFolder))
        places += QStringLiteral("\r  ") + QFileInfo(place).absolutePath() + QLatin1Char('/');
    return QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙ (parvell.qhc と parvell.qch) が見つかりません。\r"
                          "次の場所を探しました:")
           + places
           + QStringLiteral("\r\rﾊﾟｯｹｰｼﾞから入れた場合は、入れ直してください:\r"
                            "  sudo apt install --reinstall parvell\r"
                            "ｿｰｽから組み立てた場合は、qt6-documentation-tools を入れてから組み立て直し、\r"
                            "cmake --install を実行してください。");
}

std::vector<HelpPageText> ReadHelpPages(const QString& collection, const std::atomic<bool>* stop)
{
    std::vector<HelpPageText> pages;
    // Installed help may sit in a read-only folder; nothing is written to it.
    QHelpEngineCore engine(collection);
    engine.setReadOnly(true);
    if (!engine.setupData())
        return pages;
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    for (const QString& space : engine.registeredDocumentations()) {
        for (const QUrl& url : engine.files(space, QString(), QStringLiteral("html"))) {
            // Looked at before each page. The pages read so far are discarded, so a stopped read
            // does not pass for a complete one.
            if (stop && *stop)
                return {};
            const QString html = QString::fromUtf8(engine.fileData(url));
            const QRegularExpressionMatch m = body.match(html);
            // A page without a body element is searched as a whole.
            pages.push_back({url, TitleOf(html), HelpPlainText(m.hasMatch() ? m.captured(1) : html)});
        }
    }
    // SearchHelpPages keeps this order within its two groups, so results come in URL order.
    std::sort(pages.begin(), pages.end(),
              [](const HelpPageText& a, const HelpPageText& b) { return a.url.toString() < b.url.toString(); });
    return pages;
}

QString HelpPlainText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString text = html;
    // Tags go before entities are decoded, otherwise a written "&lt;b&gt;" would become "<b>" and
    // be removed as a tag. The blank put in keeps the words of neighbouring elements apart.
    text.replace(tags, QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Decoded last: "&amp;lt;" must end as the text "&lt;", and decoding "&amp;" earlier would
    // turn it into "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(space, QStringLiteral(" "));
    return text.trimmed();
}

// The result points into pages, so that vector must outlive it and stay unchanged while it is
// used.
std::vector<const HelpPageText*> SearchHelpPages(const std::vector<HelpPageText>& pages, const QString& query)
{
    // Japanese has no spaces between words, so a word is looked for as a
    // piece of the text, not as a token.
    const QStringList words = Folded(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<const HelpPageText*> inTitle;
    std::vector<const HelpPageText*> inText;
    // Without words the all_of below would be true for every page.
    if (words.isEmpty())
        return inTitle;
    for (const HelpPageText& page : pages) {
        const QString title = Folded(page.title);
        // The blank between title and text keeps a word from matching across the joint.
        const QString all = title + QLatin1Char(' ') + Folded(page.text);
        if (!std::all_of(words.begin(), words.end(), [&](const QString& w) { return all.contains(w); }))
            continue;
        // One word in the title is enough. For "fat disk", a page titled "FAT" with "disk" in its
        // text counts as a title hit.
        const bool titleHit =
            std::any_of(words.begin(), words.end(), [&](const QString& w) { return title.contains(w); });
        (titleHit ? inTitle : inText).push_back(&page);
    }
    inTitle.insert(inTitle.end(), inText.begin(), inText.end());
    return inTitle;
}
