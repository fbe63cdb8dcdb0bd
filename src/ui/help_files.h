#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <vector>

// The help collection on disk, and the page texts the help window searches.

// Where the program looks for "parvell.qhc", in order: its own folder +
// "help/" (a build tree or an unpacked copy), then the installed place
// beside it, program folder + "../share/parvell/help/".
QStringList HelpCollectionPlaces(const QString& programFolder);

// The first of those places that holds both the collection and the pages
// ("parvell.qch"); empty when there is none.
QString FindHelpCollection(const QString& programFolder);

// What a help request tells the user when the help files are missing: the
// places searched and how to get the files back.
QString HelpMissingText(const QString& programFolder);

// One page of the collection as plain text, for the search.
struct HelpPageText {
    QUrl url;
    QString title;
    QString text;
};

// Reads the text of every page of the collection, through an engine of the
// calling thread's own; disk work for a worker. Empty when the collection
// cannot be opened. A set stop flag ends the reading after the page at hand.
std::vector<HelpPageText> ReadHelpPages(const QString& collection, const std::atomic<bool>* stop = nullptr);

// The plain text of a page: tags dropped, entities of the pages decoded,
// white space folded.
QString HelpPlainText(const QString& html);

// The pages whose title or text holds every word of query (case and width
// ignored), title hits first.
std::vector<const HelpPageText*> SearchHelpPages(const std::vector<HelpPageText>& pages, const QString& query);
