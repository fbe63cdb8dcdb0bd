/*
 * Shows the help collection in a window with contents, keyword and search tabs beside a page
 * browser. Requests from outside enter through showContext; these, the tabs and clicks on help
 * links lead to showPage, and the browser's sourceChanged then brings the contents tree into step
 * and emits pageShown. The search needs the text of the pages, which a worker thread reads once
 * and hands back through the window's event queue. m_error, set in the constructor, switches the
 * window to showing an error page.
 */
#include "ui/help_window.h"

#include "app/help_contexts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// The identifier under which the collection lists a context number: 12 gives "context.12".
QString ContextId(int context)
{
    return QStringLiteral("context.") + QString::number(context);
}

} // namespace

// Pages of the collection, and the images and style sheets they name, come from the help engine;
// other addresses go to the base class.
QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
    if (m_engine && name.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(const QString& collection, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_collection(collection)
{
    setWindowTitle(QStringLiteral("Parvell ヘルプ"));
    setObjectName(QStringLiteral("THelpWindow"));
    // The help never keeps the program running, nor counts as its last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 640);

    // The collection is opened here, on the window thread; the pages are read
    // as they are shown. The text for the search is read on a worker.
    m_engine = new QHelpEngine(collection, this);
    m_engine->setReadOnly(true);
    // An empty m_error means the collection is usable, and other methods test it for that. The
    // widgets below are built either way, since the error page needs the browser.
    if (!m_engine->setupData())
        m_error = m_engine->error().isEmpty() ? QStringLiteral("ヘルプファイルを開けません。") : m_engine->error();
    else if (m_engine->registeredDocumentations().isEmpty())
        m_error = QStringLiteral("ヘルプファイルにページが登録されていません。");

    auto* split = new QSplitter(this);
    Tabs = new QTabWidget;
    Contents = m_engine->contentWidget();
    Contents->setHeaderHidden(true);
    Tabs->addTab(Contents, QStringLiteral("目次(&C)"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    auto* indexLabel = new QLabel(QStringLiteral("キーワード(&K):"));
    IndexFilter = new QLineEdit;
    indexLabel->setBuddy(IndexFilter);
    Index = m_engine->indexWidget();
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(IndexFilter);
    indexLayout->addWidget(Index, 1);
    Tabs->addTab(indexPage, QStringLiteral("キーワード(&I)"));

    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchLabel = new QLabel(QStringLiteral("探す言葉(&W):"));
    SearchBox = new QLineEdit;
    SearchBox->setPlaceholderText(QStringLiteral("言葉を空白で区切ると、すべてを含むページを探します"));
    searchLabel->setBuddy(SearchBox);
    SearchResults = new QListWidget;
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(SearchBox);
    searchLayout->addWidget(SearchResults, 1);
    Tabs->addTab(searchPage, QStringLiteral("検索(&S)"));

    Browser = new THelpBrowser;
    Browser->setEngine(m_engine);
    // The browser must not follow links by itself; the anchorClicked handler below decides where
    // each one goes.
    Browser->setOpenLinks(false);
    split->addWidget(Tabs);
    split->addWidget(Browser);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 640});
    setCentralWidget(split);

    auto* bar = addToolBar(QStringLiteral("移動"));
    bar->setMovable(false);
    QAction* back = bar->addAction(QStringLiteral("戻る"), Browser, &QTextBrowser::backward);
    QAction* forward = bar->addAction(QStringLiteral("進む"), Browser, &QTextBrowser::forward);
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    back->setEnabled(false);
    forward->setEnabled(false);
    bar->addAction(QStringLiteral("目次"), this, [this] { showPage(topicUrl(HelpContext::HelpCommand)); });
    auto* closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addAction(closeKey);
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Links between pages stay in this window. A relative one is resolved against the page
        // shown: "b.html" on "doc/a.html" leads to "doc/b.html". Other links go to the desktop's
        // own program.
        if (url.scheme() == QLatin1String("qthelp") || url.isRelative())
            showPage(Browser->source().resolved(url));
        else
            QDesktopServices::openUrl(url);
    });
    // Going back and forward changes the source as well, so the contents tree follows those steps
    // too.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        syncContents();
        Q_EMIT pageShown(url);
    });
    connect(Contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::showPage);
    // The contents are built in the background and may be ready only after the first page is
    // shown, so the page is looked up again here.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        m_contentsReady = true;
        Contents->expandToDepth(0);
        syncContents();
    });
    connect(IndexFilter, &QLineEdit::textChanged, Index, [this](const QString& text) { Index->filterIndices(text); });
    connect(IndexFilter, &QLineEdit::returnPressed, Index, &QHelpIndexWidget::activateCurrentItem);
    connect(Index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { showPage(link.url); });
    connect(Index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
        // Where a keyword leads to several pages, the first is shown without asking.
        if (!links.isEmpty())
            showPage(links.first().url);
    });
    connect(SearchBox, &QLineEdit::returnPressed, this, [this] { search(SearchBox->text()); });
    connect(SearchResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toUrl()); });

    // The pages are read when the search tab is first opened, so help used without searching does
    // not pay for it.
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == SearchTab)
            startReadingPages();
    });
    if (!m_error.isEmpty())
        showError();
}

THelpWindow::~THelpWindow()
{
    // The flag is set before the join so that the worker ends after the page at hand. The join is
    // needed because the worker uses this object, and because destroying a std::thread that is
    // still joinable ends the program.
    m_stopReading = true;
    if (m_reader.joinable())
        m_reader.join();
}

void THelpWindow::startReadingPages()
{
    if (!m_error.isEmpty() || readingStarted())
        return;
    m_reader = std::thread([this, collection = m_collection] {
        // Held by a shared_ptr so that the queued call can carry the pages to the window thread
        // without copying them.
        auto pages = std::make_shared<std::vector<HelpPageText>>(ReadHelpPages(collection, &m_stopReading));
        if (m_stopReading)
            return;
        // Delivered on the window thread; dropped when the window is gone.
        QMetaObject::invokeMethod(
            this,
            [this, pages] {
                m_pages = std::move(*pages);
                m_pagesRead = true;
                // The worker has nothing left to do after posting this call, so the wait is short.
                if (m_reader.joinable())
                    m_reader.join();
                // A search asked for during the reading is run now.
                if (!m_pendingSearch.isNull())
                    search(m_pendingSearch);
            },
            Qt::QueuedConnection);
    });
}

THelpWindow* THelpWindow::existing()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* help = qobject_cast<THelpWindow*>(w))
            return help;
    }
    return nullptr;
}

// An empty URL stands for both an unusable collection and an unknown context number; showPage
// ignores it.
QUrl THelpWindow::topicUrl(int context) const
{
    if (!m_error.isEmpty())
        return QUrl();
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(ContextId(context));
    return links.isEmpty() ? QUrl() : links.first().url;
}

QUrl THelpWindow::currentPage() const
{
    return Browser->source();
}

void THelpWindow::showContext(int context)
{
    // Done before the window is shown, so that it already has its owner when it appears.
    followTransientParent();
    if (!m_error.isEmpty()) {
        showError();
    } else if (context == HelpContext::Index) {
        // The index with an empty keyword, its first entry chosen.
        IndexFilter->clear();
        // Clearing a field that is already empty sends no textChanged, so the filter is reset
        // directly as well.
        Index->filterIndices(QString());
        Tabs->setCurrentIndex(IndexTab);
        IndexFilter->setFocus();
        if (Browser->source().isEmpty())
            showPage(topicUrl(HelpContext::HelpCommand));
    } else {
        QUrl url = topicUrl(context);
        // A number the collection does not know still opens the help: on the
        // contents page.
        if (url.isEmpty())
            url = topicUrl(HelpContext::HelpCommand);
        Tabs->setCurrentIndex(ContentsTab);
        showPage(url);
    }
    // show() alone would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void THelpWindow::followTransientParent()
{
    // A modal dialog blocks every other window except those it owns: a help
    // window asked for from a dialog is made the dialog's transient window
    // (shown again when it was already open, so the block is looked at anew).
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        return;
    // Without a modal dialog the owner is null, which also releases the window from an earlier
    // dialog.
    QWindow* owner = modal ? modal->window()->windowHandle() : nullptr;
    // windowHandle() is null until the native window has been created, and the transient parent is
    // set on that handle.
    if (!windowHandle())
        create();
    QWindow* own = windowHandle();
    if (own->transientParent() == owner)
        return;
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    own->setTransientParent(owner);
    if (wasVisible)
        show();
}

void THelpWindow::showPage(const QUrl& url)
{
    if (url.isEmpty())
        return;
    // A page already on show is not loaded again, but whoever waits for pageShown still hears of
    // it. With a fragment, setSource is called so that the browser goes to that place.
    if (url == Browser->source() && url.fragment().isEmpty()) {
        syncContents();
        Q_EMIT pageShown(url);
        return;
    }
    Browser->setSource(url);
}

void THelpWindow::syncContents()
{
    if (!m_contentsReady)
        return;
    QUrl page = Browser->source();
    // The contents are looked up by page, so a place within the page is cut off first.
    page.setFragment(QString());
    const QModelIndex at = Contents->indexOf(page);
    if (at.isValid()) {
        Contents->setCurrentIndex(at);
        Contents->scrollTo(at);
    }
}

void THelpWindow::showError()
{
    // Error text and path are escaped, so that a "<" or "&" in them is shown and not read as
    // markup.
    Browser->setHtml(
        QStringLiteral("<h1>ヘルプを開けません</h1><p>") + m_error.toHtmlEscaped()
        + QStringLiteral("</p><p>ヘルプファイル: ") + m_collection.toHtmlEscaped()
        + QStringLiteral("</p><p>Parvell のパッケージを入れ直すか (sudo apt install --reinstall parvell)、"
                         "Qt の SQLite ドライバ (libqt6sql6-sqlite) が入っているか確かめてください。</p>"));
}

// words is taken by value because the waiting search passes m_pendingSearch itself, which is
// cleared below before the words are used.
void THelpWindow::search(QString words)
{
    SearchBox->setText(words);
    Tabs->setCurrentIndex(SearchTab);
    SearchResults->clear();
    // The first search may come before the pages do: the words are kept, a note is shown, and the
    // reader's delivery calls search again. searchFinished is not emitted until then.
    if (!m_pagesRead) {
        startReadingPages();
        m_pendingSearch = words;
        SearchResults->addItem(QStringLiteral("ページを読み込んでいます..."));
        return;
    }
    m_pendingSearch = QString();
    for (const HelpPageText* page : SearchHelpPages(m_pages, words)) {
        auto* item = new QListWidgetItem(page->title, SearchResults);
        // Activating the row reads the URL back from here. The notes shown in place of results
        // carry none, so activating them gives an empty URL, which showPage ignores.
        item->setData(Qt::UserRole, page->url);
    }
    if (SearchResults->count() == 0)
        SearchResults->addItem(QStringLiteral("見つかりませんでした。"));
    else
        SearchResults->setCurrentRow(0);
    Q_EMIT searchFinished();
}
