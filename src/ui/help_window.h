#pragma once

#include "ui/help_files.h"

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

#include <atomic>
#include <thread>
#include <vector>

class QHelpContentWidget;
class QHelpEngine;
class QHelpIndexWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

// The page pane: pages come out of the help collection.
class THelpBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) { }
    void setEngine(QHelpEngine* engine) { m_engine = engine; }
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngine* m_engine = nullptr;
};

// "Parvell ヘルプ": the help collection with its contents, its index and a
// search over the text of its pages, beside the page shown. One window serves
// every request of the program; it stays open until the user closes it.
class THelpWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit THelpWindow(const QString& collection, QWidget* parent = nullptr);
    ~THelpWindow() override;

    // The window of this program, if one is open.
    static THelpWindow* existing();

    // Shows the window on the topic of a help context number; Index shows
    // the index with an empty keyword. A window opened from a modal dialog
    // stays usable while the dialog is open.
    void showContext(int context);

    // The page a context number opens; empty when the collection has none.
    QUrl topicUrl(int context) const;

    QUrl currentPage() const;
    // Why the collection could not be opened; empty when it is open.
    QString loadError() const { return m_error; }
    // The page texts are read and the search can answer.
    bool searchReady() const { return m_pagesRead; }
    // The page texts are being read or have been read.
    bool readingStarted() const { return m_reader.joinable() || m_pagesRead; }
    // Words separated by spaces; pages holding all of them are listed.
    void search(QString words);

    QTabWidget* Tabs = nullptr;
    QHelpContentWidget* Contents = nullptr;
    QLineEdit* IndexFilter = nullptr;
    QHelpIndexWidget* Index = nullptr;
    QLineEdit* SearchBox = nullptr;
    QListWidget* SearchResults = nullptr;
    THelpBrowser* Browser = nullptr;

    enum TabIndex { ContentsTab, IndexTab, SearchTab };

Q_SIGNALS:
    // A page is shown (from a context number, a link or a list).
    void pageShown(const QUrl& url);
    void searchFinished();

private:
    void showPage(const QUrl& url);
    void syncContents();
    void showError();
    void followTransientParent();

    QString m_collection;
    QHelpEngine* m_engine = nullptr;
    QString m_error;
    std::vector<HelpPageText> m_pages;
    bool m_pagesRead = false;
    bool m_contentsReady = false;
    QString m_pendingSearch;
    // The page texts are read on a thread of the window's own, started by the
    // first search; the window ends it (after the page it is reading) before
    // it goes, so no reading outlives the window or the program.
    void startReadingPages();
    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};
};
