// The help collection as built, the help window, and the way every window of
// the program opens its topic there.

#include "app/help_contexts.h"
#include "app/process_state.h"
#include "app/property_rules.h"
#include "app/system_settings.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/dialog_help.h"
#include "ui/dir_select_form.h"
#include "ui/file_history_form.h"
#include "ui/file_open_form.h"
#include "ui/folder_select_form.h"
#include "ui/help_files.h"
#include "ui/help_window.h"
#include "ui/main_commands.h"
#include "ui/main_window_fixture.h"
#include "ui/mente_form.h"
#include "ui/property_form.h"
#include "ui/sub_copy_form.h"
#include "ui/system_settings_form.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QHelpEngineCore>
#include <QHelpIndexWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// QStringLiteral takes a literal only, so the path of the collection is fixed when the tests are
// compiled.
const QString BuiltCollection = QStringLiteral(PARVELL_HELP_COLLECTION);

// A help window on the collection of the build, closed with the test.
struct HelpWindowHolder {
    HelpWindowHolder() : window(new THelpWindow(BuiltCollection)) { }
    // A help window can destroy itself after it is closed. The QPointer is null by then, and
    // deleting a null pointer does nothing, so a test may close the window itself.
    ~HelpWindowHolder() { delete window.data(); }
    QPointer<THelpWindow> window;
};

// Lets the event loop run until done() holds, for at most 20 s.
QString PageText(const QUrl& url, THelpWindow& help)
{
    // The browser is asked, not a second engine, so the page is read the way the window reads it.
    // The result is the HTML with its tags, which lets callers look for anchors; an empty string
    // counts as a missing page.
    return QString::fromUtf8(help.Browser->loadResource(QTextDocument::HtmlResource, url).toByteArray());
}

// ---------------------------------------------------------------------------
// Every context number resolves to a page of the built collection.

class HelpTopic : public ::testing::TestWithParam<int> { };

// Follows one number all the way: from the number to a URL, from the URL to the HTML, and from the
// HTML to its plain text. The first steps are ASSERTs because each later one needs the result
// before it.
TEST_P(HelpTopic, ResolvesToAPageWithContent)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    ASSERT_EQ(help.loadError(), QString());
    const QUrl url = help.topicUrl(GetParam());
    ASSERT_FALSE(url.isEmpty()) << "context " << GetParam() << " has no topic";
    const QString html = PageText(url, help);
    ASSERT_FALSE(html.isEmpty()) << url.toString().toStdString() << " is not in the collection";
    // A page is written for users: more than its heading.
    EXPECT_GT(HelpPlainText(html).size(), 150) << url.toString().toStdString() << " is nearly empty";
    // A topic may be a place inside a page, and the page loading does not prove that the place
    // exists. For the fragment m006 the HTML must hold name="m006"; an anchor written with id=
    // would not be found.
    if (url.hasFragment()) {
        EXPECT_TRUE(html.contains(QStringLiteral("name=\"") + url.fragment() + QLatin1Char('"')))
            << url.toString().toStdString() << ": the anchor is missing";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryContextNumber, HelpTopic, ::testing::ValuesIn(HelpContext::AllTopics),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so 12 becomes context_12. A negative number or one
                             // listed twice in the table would break this.
                             return "context_" + std::to_string(info.param);
                         });

// Every link and image of every page names something the collection holds.
TEST(HelpPages, EveryLinkAndImageResolves)
{
    QHelpEngineCore engine(BuiltCollection);
    // Set before setupData() opens the collection, so that the test does not write to the file of
    // the build.
    engine.setReadOnly(true);
    ASSERT_TRUE(engine.setupData());
    // Group 1 is the attribute, group 2 its value. References in single quotes or without quotes
    // are not seen.
    const QRegularExpression reference(QStringLiteral("(href|src)=\"([^\"]+)\""));
    int pages = 0;
    for (const QString& space : engine.registeredDocumentations()) {
        // The empty second argument means no filter, so pages are limited by their extension only.
        for (const QUrl& page : engine.files(space, QString(), QStringLiteral("html"))) {
            ++pages;
            const QString html = QString::fromUtf8(engine.fileData(page));
            for (auto it = reference.globalMatch(html); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                QUrl target = page.resolved(QUrl(m.captured(2)));
                // A target with another scheme lies outside the collection, and the engine cannot
                // say whether it exists.
                if (target.scheme() != QLatin1String("qthelp"))
                    continue;
                const QString anchor = target.fragment();
                // The anchor is kept apart and the file looked up without it, as it names a place
                // in the file and not the file.
                target.setFragment(QString());
                // For an image the decoded text is meaningless, but it is not empty if the file is
                // there, and that is all the next check asks.
                const QString text = QString::fromUtf8(engine.fileData(target));
                EXPECT_FALSE(text.isEmpty()) << page.fileName().toStdString() << " -> " << m.captured(2).toStdString();
                if (!anchor.isEmpty()) {
                    EXPECT_TRUE(text.contains(QStringLiteral("name=\"") + anchor + QLatin1Char('"')))
                        << page.fileName().toStdString() << " -> " << m.captured(2).toStdString();
                }
            }
        }
    }
    // With no pages registered the loops would run zero times and the test would pass without
    // having checked a link.
    EXPECT_GE(pages, 20);
}

// The numbers the windows compute come from the table, and no window asks
// for a number by a literal the table does not hold.
TEST(HelpContexts, WindowsAskOnlyForNumbersOfTheTable)
{
    const auto known = [](int n) {
        return std::find(std::begin(HelpContext::AllTopics), std::end(HelpContext::AllTopics), n)
               != std::end(HelpContext::AllTopics);
    };
    // The context of a property page is computed from the page and from whether the setup is done,
    // so both states are tried. The inner loop counts upward and relies on the page constants
    // being consecutive from TopPage to LinkPage.
    for (bool setupDone : {false, true}) {
        for (int page = TopPage; page <= LinkPage; ++page)
            EXPECT_TRUE(known(PropertyPageHelp(page, setupDone))) << "page " << page;
    }
    // Matches calls such as ShowDialogHelp(12) or an assignment HelpTopic = 12, but not
    // ShowDialogHelp(HelpContext::MainWindow), which starts with a letter after the parenthesis. A
    // value such as -1 passes too, since the minus sign is no digit.
    const QRegularExpression literal(QStringLiteral("(ShowDialogHelp|showHelpTopic|HelpTopic =)\\s*\\(?\\s*[0-9]"));
    QDirIterator it(QStringLiteral(PARVELL_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        // Only the first hit in a file is reported, so a file with several literals names one of
        // them per run.
        const QRegularExpressionMatch m = literal.match(text);
        EXPECT_FALSE(m.hasMatch()) << it.filePath().toStdString() << ": " << m.captured(0).toStdString();
    }
    // A wrong source folder would give no files, and the scan would then pass without reading
    // anything.
    EXPECT_GT(files, 0);
}

// ---------------------------------------------------------------------------
// Where the collection is found.

TEST(HelpFiles, CollectionIsFoundBesideTheProgramOrInstalled)
{
    // The search starts from bin/ in every case, so bin/help is beside the program and
    // share/parvell/help is the installed place. The cases show that a place counts only if it
    // holds both the .qhc and the .qch, and that the .qhc is what is returned.
    struct Case {
        const char* name;
        QStringList files; // made under the tree
        QString expected;  // relative to the tree; empty: none found
    };
    const Case cases[] = {
        {"build tree", {"bin/help/parvell.qhc", "bin/help/parvell.qch"}, "bin/help/parvell.qhc"},
        {"installed",
         {"share/parvell/help/parvell.qhc", "share/parvell/help/parvell.qch"},
         "share/parvell/help/parvell.qhc"},
        {"beside the program first",
         {"bin/help/parvell.qhc", "bin/help/parvell.qch", "share/parvell/help/parvell.qhc",
          "share/parvell/help/parvell.qch"},
         "bin/help/parvell.qhc"},
        {"collection without its pages", {"share/parvell/help/parvell.qhc"}, ""},
        {"pages without the collection", {"bin/help/parvell.qch"}, ""},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so that files of the case before cannot be found.
        TempTree tree;
        // Made even where the case puts no file in it, as in "installed", so that the program
        // folder exists.
        tree.mkdir(QStringLiteral("bin"));
        for (const QString& f : c.files)
            tree.write(f, "x");
        const QString found = FindHelpCollection(tree.path(QStringLiteral("bin/")));
        // An empty expectation is compared as an empty string and not joined to the tree, since
        // the path of the tree itself is not what "none found" means.
        EXPECT_EQ(found, c.expected.isEmpty() ? QString() : tree.path(c.expected)) << c.name;
    }
    EXPECT_EQ(FindHelpCollection(QString()), QString());
}

// Asking for help where no collection exists must give one message and no window. The message has
// to name both places that were searched and the command that brings the help back.
TEST(HelpFiles, MissingHelpIsSaidWithThePlacesAndTheRemedy)
{
    TempTree tree;
    const QString program = tree.mkdir(QStringLiteral("bin"));
    // The folder is a setting of the whole process. It is reset at the end of the test, because
    // the temporary tree is gone afterwards and later tests must not search it.
    SetHelpProgramFolder(program);
    // ShowDialogHelp is given no reporter, yet its message arrives in this one, so the reporter
    // has to exist before the call.
    RecordingReporter reporter;
    // A window left open by another test would be used for the topic, and the missing collection
    // would go unnoticed.
    ASSERT_EQ(THelpWindow::existing(), nullptr);
    ShowDialogHelp(HelpContext::MainWindow);
    EXPECT_EQ(THelpWindow::existing(), nullptr);
    ASSERT_EQ(reporter.messages.size(), 1);
    const QString text = reporter.messages.first();
    EXPECT_TRUE(text.contains(QStringLiteral("見つかりません")));
    EXPECT_TRUE(text.contains(tree.path(QStringLiteral("bin/help/")))) << text.toStdString();
    EXPECT_TRUE(text.contains(tree.path(QStringLiteral("share/parvell/help/")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("apt install --reinstall parvell")));

    // Emptied so that the count of one below belongs to ShowHelpTrouble alone.
    reporter.messages.clear();
    ShowHelpTrouble();
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_TRUE(reporter.messages.first().contains(QStringLiteral("見つかりません")));
    SetHelpProgramFolder(QString());
}

// Uses no holder, because ShowDialogHelp itself has to find the collection and create the window.
// For a collection X/help/parvell.qhc the program folder becomes X/help/../, which is X/, and the
// search then looks in X/help/.
TEST(HelpFiles, TheBuiltCollectionOpensFromTheProgramFolder)
{
    // The collection is built into the program's folder + "help/".
    SetHelpProgramFolder(QFileInfo(BuiltCollection).absolutePath() + QStringLiteral("/../"));
    RecordingReporter reporter;
    ShowDialogHelp(HelpContext::MaintenanceDialog);
    // A QPointer, so that the test can see the window being destroyed further down.
    QPointer<THelpWindow> help = THelpWindow::existing();
    ASSERT_TRUE(help) << reporter.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), help->topicUrl(HelpContext::MaintenanceDialog));
    EXPECT_TRUE(reporter.messages.isEmpty());
    // Closed by the user, the window is gone; the next request opens a new one.
    help->close();
    // The window need not be destroyed inside close(); the deletion can wait for the event loop,
    // so the test lets it run.
    ASSERT_TRUE(WaitUntil([&] { return help.isNull(); }, 20000));

    // Even with the collection in place the trouble command has something to say: it names the
    // folder in which the help was found.
    reporter.messages.clear();
    ShowHelpTrouble();
    ASSERT_EQ(reporter.messages.size(), 1);
    EXPECT_TRUE(reporter.messages.first().contains(QFileInfo(BuiltCollection).absolutePath()));
    SetHelpProgramFolder(QString());
}

// The search for the collection looks only at whether the files exist; its own test gets by with
// files that hold just "x". Damaged files therefore reach the window, which must keep the error
// and show it in place of a page.
TEST(HelpFiles, APageThatIsNotACollectionIsSaidInTheWindow)
{
    TempTree tree;
    const QString broken = tree.write(QStringLiteral("help/parvell.qhc"), "not a database");
    tree.write(QStringLiteral("help/parvell.qch"), "not a database");
    THelpWindow help(broken);
    EXPECT_FALSE(help.loadError().isEmpty());
    // Asking a window without a usable collection for a topic must be harmless: the browser shows
    // the explanation.
    help.showContext(HelpContext::MainWindow);
    EXPECT_TRUE(help.Browser->toPlainText().contains(QStringLiteral("ヘルプを開けません")));
}

// ---------------------------------------------------------------------------
// The search over the page texts.

TEST(HelpSearch, EveryWordMustBeFoundAndTitleHitsComeFirst)
{
    const std::vector<HelpPageText> pages = {
        {QUrl(QStringLiteral("qthelp://x/doc/a.html")), QStringLiteral("ミラーリング"), QStringLiteral("削除します")},
        {QUrl(QStringLiteral("qthelp://x/doc/b.html")), QStringLiteral("増分コピー"),
         QStringLiteral("ミラーリングで削除")},
        {QUrl(QStringLiteral("qthelp://x/doc/c.html")), QStringLiteral("USBメモリ"), QStringLiteral("FAT と exFAT")},
    };
    // Reduces the hits to file names but keeps their order, since the order is part of what is
    // tested.
    const auto urls = [&](const QString& query) {
        QStringList out;
        for (const HelpPageText* p : SearchHelpPages(pages, query))
            out << p->url.fileName();
        return out;
    };
    // a.html has the word in its title and b.html only in its text, so a.html comes first.
    EXPECT_EQ(urls(QStringLiteral("ミラー")), (QStringList{"a.html", "b.html"}));
    // The first word is in the texts of both a.html and b.html, the second only in the title of
    // b.html. Only b.html has both, which also shows that the words may be spread over title and
    // text.
    EXPECT_EQ(urls(QStringLiteral("削除 増分")), (QStringList{"b.html"}));
    // A word inside a run of Japanese text is found; width and case do not matter.
    EXPECT_EQ(urls(QStringLiteral("ＥＸＦＡＴ")), (QStringList{"c.html"}));
    // A query of blanks holds no word to look for and gives no pages, not all of them.
    EXPECT_EQ(urls(QStringLiteral("  ")), QStringList());
    EXPECT_EQ(urls(QStringLiteral("存在しない")), QStringList());
}

TEST(HelpSearch, EveryPageOfTheBuiltCollectionIsReadWithItsTitle)
{
    const std::vector<HelpPageText> pages = ReadHelpPages(BuiltCollection);
    ASSERT_GE(pages.size(), 20u);
    for (const HelpPageText& page : pages) {
        EXPECT_FALSE(page.title.isEmpty()) << page.url.toString().toStdString();
        // A closing tag left in the text would mean that markup is searched along with the words.
        EXPECT_FALSE(page.text.contains(QStringLiteral("</"))) << page.url.toString().toStdString();
    }
    // A collection that does not exist gives an empty list; the caller gets no other sign of the
    // failure here.
    EXPECT_TRUE(ReadHelpPages(QStringLiteral("/nonexistent/parvell.qhc")).empty());
    HelpWindowHolder holder;
    // Reading opens the same file the window already holds open, and neither may disturb the
    // other: the number of pages must stay the same.
    EXPECT_EQ(ReadHelpPages(BuiltCollection).size(), pages.size()) << "with the window open";
}

TEST(HelpSearch, TheWindowFindsLogCodesInTheBuiltPages)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    help.showContext(HelpContext::MainWindow);
    // Asked before the texts are read, the search answers once they are.
    help.search(QStringLiteral("(006)"));
    // Two waits, because the texts are read first and the rows follow from them.
    ASSERT_TRUE(WaitUntil([&] { return help.searchReady(); }, 20000));
    // A row may also be a notice that stands for no page. Only a row with a URL under Qt::UserRole
    // is a hit, so the wait goes on until the first row has one. The count is tested first, as
    // item(0) is null in an empty list.
    ASSERT_TRUE(WaitUntil(
        [&] { return help.SearchResults->count() > 0 && help.SearchResults->item(0)->data(Qt::UserRole).isValid(); },
        20000))
        << (help.SearchResults->count() ? help.SearchResults->item(0)->text().toStdString() : std::string("no rows"));
    QStringList found;
    for (int i = 0; i < help.SearchResults->count(); ++i)
        found << help.SearchResults->item(i)->data(Qt::UserRole).toUrl().fileName();
    EXPECT_TRUE(found.contains(QStringLiteral("messages.html"))) << found.join(' ').toStdString();
    // found has one name per row, so a position in it is also the row in the list. Emitting the
    // signal stands for the user activating that row.
    Q_EMIT help.SearchResults->itemActivated(help.SearchResults->item(found.indexOf(QStringLiteral("messages.html"))));
    EXPECT_EQ(help.currentPage().fileName(), QStringLiteral("messages.html"));
}

// ---------------------------------------------------------------------------
// The window: contents, index, links.

TEST(HelpWindow, IndexOpensWithAnEmptyKeywordAndItsEntriesOpenPages)
{
    // The filter is given a leftover text first, to prove that opening the index empties it.
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    help.showContext(HelpContext::MainWindow);
    help.IndexFilter->setText(QStringLiteral("ミラー"));
    help.showContext(HelpContext::Index);
    EXPECT_EQ(help.Tabs->currentIndex(), THelpWindow::IndexTab);
    EXPECT_EQ(help.IndexFilter->text(), QString());
    // The index fills in the background, so the rows are waited for before a keyword is typed.
    ASSERT_TRUE(WaitUntil([&] { return help.Index->model()->rowCount() > 10; }, 20000));
    // A keyword typed and Enter: its page.
    help.IndexFilter->setText(QStringLiteral("USBメモリ"));
    // Enter opens the current entry, and the filter has to have chosen one before the key is sent.
    ASSERT_TRUE(WaitUntil([&] { return help.Index->currentIndex().isValid(); }, 20000));
    QTest::keyClick(help.IndexFilter, Qt::Key_Return);
    EXPECT_EQ(help.currentPage().fileName(), QStringLiteral("usb_network.html"));
}

TEST(HelpWindow, LinksBetweenPagesAndBackward)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    help.showContext(HelpContext::HelpCommand);
    const QUrl start = help.currentPage();
    // Emitted as the browser would on a click, with the link as it stands in the page. The window
    // must resolve it against the current page; the qthelp scheme checked below shows that it did.
    Q_EMIT help.Browser->anchorClicked(QUrl(QStringLiteral("messages.html#m006")));
    EXPECT_EQ(help.currentPage().fileName(), QStringLiteral("messages.html"));
    EXPECT_EQ(help.currentPage().fragment(), QStringLiteral("m006"));
    EXPECT_EQ(help.currentPage().scheme(), QStringLiteral("qthelp"));
    // Going back works only if the jump was entered in the browser's history, which this checks.
    help.Browser->backward();
    EXPECT_EQ(help.currentPage(), start);
}

TEST(HelpWindow, EscClosesIt)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    help.showContext(HelpContext::MainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    // Sent to the browser and not to the window, as the key must also work while the page text has
    // the focus.
    QTest::keyClick(help.Browser, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
}

// ---------------------------------------------------------------------------
// F1 and the help buttons of every dialog.

struct DialogCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Makes the dialog, sets it up (a page chosen) and says which context
    // it must open.
    std::function<std::unique_ptr<QWidget>(ProgramState& state, int& context)> make;
    // The dialog has a "ヘルプ" button besides F1.
    bool helpButton = true;
};

class DialogHelp : public MainWindowTest, public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override
    {
        // Runs first because the settings are then loaded into the state it prepares, before any
        // dialog is made from it.
        MainWindowTest::SetUp();
        LoadSystemSettings(m_state);
    }
};

// Some dialogs show the word on the button and others may have it only in the tooltip, so either
// is accepted. Returns null if neither is found.
QPushButton* HelpButtonOf(QWidget& dialog)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("ヘルプ") || b->toolTip() == QStringLiteral("ヘルプを起動します"))
            return b;
    }
    return nullptr;
}

// The holder opens the window beforehand, and the dialog's request is answered in that one. This
// is why no program folder needs to be set here.
TEST_P(DialogHelp, F1AndTheHelpButtonOpenTheTopic)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    int context = -1;
    std::unique_ptr<QWidget> dialog = GetParam().make(m_state, context);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    const QUrl expected = help.topicUrl(context);
    ASSERT_FALSE(expected.isEmpty());

    // F1 where the focus is: the key passes from the focused control to the dialog.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
    QTest::keyClick(focus, Qt::Key_F1);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPage(), expected) << "F1 showed " << help.currentPage().toString().toStdString();

    if (!GetParam().helpButton)
        return;
    help.hide();
    // Moves to another page first, since the page F1 left there would let the button pass without
    // doing anything. showContext brings the window up, so it is hidden again for the visibility
    // check.
    help.showContext(HelpContext::HelpCommand);
    help.hide();
    QPushButton* button = HelpButtonOf(*dialog);
    ASSERT_NE(button, nullptr);
    // A click on a disabled button does nothing; this check tells that case from a wrong topic.
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPage(), expected) << "the button showed " << help.currentPage().toString().toStdString();
}

template <class Form>
std::unique_ptr<QWidget> PropertyPage(ProgramState& state, int page, bool setupDone, int& context)
{
    // Set before the form is made, as the form and the expected context both depend on whether the
    // setup is done.
    state.settings.SetupDoneF = setupDone;
    auto form = std::make_unique<Form>(state, 0);
    form->PageControl->setCurrentIndex(page);
    // Taken from the same function that gives the windows their numbers, so the test shows that
    // the form follows it and not that its numbers are the right ones.
    context = PropertyPageHelp(page, setupDone);
    return form;
}

std::unique_ptr<QWidget> SettingsPage(ProgramState& state, int page, int expected, int& context)
{
    auto form = std::make_unique<TSystempropatyForm>(state, TSettingsEffects{});
    form->PageControl->setCurrentIndex(page);
    // Unlike the property pages, the expected number is written out by each case and does not come
    // from program code.
    context = expected;
    return form;
}

// At namespace scope so that the lambdas below, which capture nothing, can pass it, and so that it
// outlives the form.
QStringList g_clipboard;

// One row per dialog and page; a new dialog with help is covered by adding a row. Rows that read
// the target of entry 0 or 1 rely on the fixture providing these entries.
const DialogCase DialogCases[] = {
    {"maintenance",
     [](ProgramState& s, int& c) {
         c = HelpContext::MaintenanceDialog;
         return std::unique_ptr<QWidget>(new TMenteForm(s, s.process.folders.iniPath));
     }},
    {"sync_copy",
     [](ProgramState& s, int& c) {
         c = HelpContext::SyncCopyDialog;
         return std::unique_ptr<QWidget>(new TSubCopyForm(s));
     }},
    {"settings_general", [](ProgramState& s, int& c) { return SettingsPage(s, 0, HelpContext::SettingsGeneral, c); }},
    {"settings_start_end",
     [](ProgramState& s, int& c) { return SettingsPage(s, 1, HelpContext::SettingsStartEnd, c); }},
    {"settings_applications",
     [](ProgramState& s, int& c) { return SettingsPage(s, 2, HelpContext::SettingsApplications, c); }},
    {"property_target", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, TopPage, true, c); }},
    {"property_first_setup", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, TopPage, false, c); }},
    {"property_revision", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, RevisionPage, true, c); }},
    {"property_mirror", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, MirrorPage, true, c); }},
    {"property_sync1", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, SubCopy1Page, true, c); }},
    {"property_sync2", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, SubCopy2Page, true, c); }},
    {"property_list", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, ListPage, true, c); }},
    {"property_link", [](ProgramState& s, int& c) { return PropertyPage<TpropatyForm>(s, LinkPage, true, c); }},
    {"browse",
     [](ProgramState& s, int& c) {
         c = HelpContext::BrowseDialog;
         return std::unique_ptr<QWidget>(new TFileOpenForm(s, s.entries.EntryAt(0)->TagetDir, g_clipboard));
     }},
    {"folder_browse_chooser",
     [](ProgramState& s, int& c) {
         c = HelpContext::FolderChooser;
         return std::unique_ptr<QWidget>(new TDirSelectForm(s, s.entries.EntryAt(0)->TagetDir));
     }},
    {"file_history",
     [](ProgramState& s, int& c) {
         c = HelpContext::FileHistory;
         return std::unique_ptr<QWidget>(
             new TFileHistoryForm(*s.entries.EntryAt(0), s.entries.EntryAt(0)->TagetDir + QStringLiteral("a.dwg")));
     },
     false},
    {"folder_list_chooser",
     [](ProgramState& s, int& c) {
         // The same topic as for folder_browse_chooser: two different dialogs share one page.
         c = HelpContext::FolderChooser;
         return std::unique_ptr<QWidget>(
             new TFolderSelectForm(s, s.entries.EntryAt(0)->TagetDir, s.entries.EntryAt(1)->TagetDir, QString()));
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogHelp, ::testing::ValuesIn(DialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The main window's help commands.

using MainWindowHelp = MainWindowTest;

TEST_F(MainWindowHelp, F1TheHelpCommandAndTheTopicSearch)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    TParvellMainForm window(m_state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QUrl main = help.topicUrl(HelpContext::MainWindow);

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_F1);
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPage(), main);

    // Leaves the main topic, so that the command has to bring it back to pass.
    help.showContext(HelpContext::HelpCommand);
    window.commands()->OpenHelpAction->trigger();
    EXPECT_EQ(help.currentPage(), main);

    help.IndexFilter->setText(QStringLiteral("cron"));
    window.commands()->HelpSearchAction->trigger();
    EXPECT_EQ(help.Tabs->currentIndex(), THelpWindow::IndexTab);
    EXPECT_EQ(help.IndexFilter->text(), QString());
}

// The menu of the window's menu bar that holds action.
QMenu* MenuBarMenuOf(QMainWindow& window, QAction* action)
{
    // Looks only at the items directly in each top menu. An action in a submenu is not found and
    // gives null.
    for (QAction* top : window.menuBar()->actions()) {
        if (top->menu() && top->menu()->actions().contains(action))
            return top->menu();
    }
    return nullptr;
}

// F1 on a highlighted menu item opens that command's topic; on an item
// without one the key does nothing.
TEST_F(MainWindowHelp, F1OnAMenuItemOpensTheCommandsTopic)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    TParvellMainForm window(m_state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        QAction* action;
        int context;
    } cases[] = {
        {window.commands()->MenteAction, HelpContext::MaintenanceCommand},
        {window.commands()->FolderOpenAction, HelpContext::OpenFolderCommand},
        {window.commands()->SystemPropertyAction, HelpContext::SettingsCommand},
        {window.commands()->OptionCopy1Action, HelpContext::SyncCopyCommand},
        {window.commands()->BackUpPropertyAction, HelpContext::PropertyCommand},
        {window.commands()->OpenHelpAction, HelpContext::HelpCommand},
    };
    for (const auto& c : cases) {
        QMenu* menu = MenuBarMenuOf(window, c.action);
        ASSERT_NE(menu, nullptr) << c.action->text().toStdString();
        // Hidden in each round, so that a visible window is the work of this item and not of the
        // one before.
        help.hide();
        // Away from the pointer, which would otherwise choose the item under it.
        menu->popup(window.mapToGlobal(QPoint(400, 300)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QApplication::processEvents();
        // A greyed item cannot be highlighted; the key is what is tested here.
        c.action->setEnabled(true);
        menu->setActiveAction(c.action);
        QTest::keyClick(menu, Qt::Key_F1);
        // Opening a topic must also close the menu, as an open popup would keep the input from the
        // help window.
        EXPECT_FALSE(menu->isVisible()) << c.action->text().toStdString();
        EXPECT_TRUE(help.isVisible()) << c.action->text().toStdString();
        EXPECT_EQ(help.currentPage(), help.topicUrl(c.context)) << c.action->text().toStdString();
    }
    // Without a topic of its own the item keeps the key, and the menu stays.
    QMenu* menu = MenuBarMenuOf(window, window.commands()->VersionAction);
    ASSERT_NE(menu, nullptr);
    help.hide();
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(window.commands()->VersionAction);
    QTest::keyClick(menu, Qt::Key_F1);
    EXPECT_FALSE(help.isVisible());
    // The key left the menu open, so the test has to close it.
    menu->close();
}

TEST_F(MainWindowHelp, TheHelpTroubleItemSaysWhereTheHelpIsAndHidesItself)
{
    SetHelpProgramFolder(QFileInfo(BuiltCollection).absolutePath() + QStringLiteral("/../"));
    TParvellMainForm window(m_state);
    // Switched on first, so that the check below sees the command switch it off.
    m_state.settings.HelpBlockMenuF = true;
    window.commands()->HelpBlockAcAction->trigger();
    ASSERT_EQ(m_reporter.messages.size(), 1);
    EXPECT_TRUE(m_reporter.messages.first().contains(QFileInfo(BuiltCollection).absolutePath()));
    EXPECT_FALSE(m_state.settings.HelpBlockMenuF);
    SetHelpProgramFolder(QString());
}

// A help window asked for from a modal dialog takes input while the dialog
// is open.
TEST_F(MainWindowHelp, HelpFromAModalDialogIsNotBlockedByIt)
{
    HelpWindowHolder holder;
    THelpWindow& help = *holder.window;
    TMenteForm form(m_state, m_state.process.folders.iniPath);
    bool typed = false;
    // exec() does not return while the dialog is open, so the checks are queued beforehand and run
    // inside its event loop, where the dialog is modal.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        QTest::keyClick(&form, Qt::Key_F1);
        EXPECT_EQ(help.currentPage(), help.topicUrl(HelpContext::MaintenanceDialog));
        // The index page puts the cursor in the filter, so a key that gets through appears there
        // as text.
        help.showContext(HelpContext::Index);
        // Typed through the window system, where a blocked window drops keys.
        QTest::keyClick(help.windowHandle(), Qt::Key_X);
        typed = help.IndexFilter->text() == QStringLiteral("x");
        // Ends exec(); without it the test would never return.
        form.reject();
    });
    form.exec();
    EXPECT_TRUE(typed) << "the help window did not take the key";
}

} // namespace
