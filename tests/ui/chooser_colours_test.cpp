#include "ui/folder_chooser_base.h"
#include "ui/mente_form.h"
#include "ui/sub_copy_form.h"

#include "app/entry_store.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "ui/item_list_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// What a folder chooser showed when it opened.
struct ChooserSeen {
    bool opened = false;
    int colourEntry = -1;
    // Whether the first listed file carries a colour mark.
    bool marked = false;
};

// Runs open (which shows a chooser modally), looks at the chooser once it
// has listed its folder, and closes it.
ChooserSeen SeeChooser(const std::function<void()>& open)
{
    ChooserSeen seen;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* chooser = qobject_cast<TFolderChooserBase*>(QApplication::activeModalWidget());
        if (!chooser || chooser->FileView->topLevelItemCount() == 0)
            return;
        probe.stop();
        seen.opened = true;
        seen.colourEntry = chooser->ActiveColorIndex;
        seen.marked = !chooser->FileView->topLevelItem(0)->icon(0).isNull();
        chooser->reject();
    });
    probe.start();
    // A chooser that never lists would wait for ever: give up after a while.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        probe.stop();
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    giveUp.start(20000);
    open();
    probe.stop();
    return seen;
}

// Two entries with different colour filters: only the second one marks
// drawings. Both dialogs work on the second entry.
class ChooserColours : public ProgramFixture {
protected:
    void SetUp() override
    {
        m_state.settings.SetupDoneF = true;
        for (const char* name : {"first", "second"}) {
            TDataRec* e = addEntry(QString::fromUtf8(name));
            e->TagetDir = tree.mkdir(QString::fromUtf8(name));
            e->RevisionPath = plans;
            e->filttext = Tfilttext{};
        }
        m_state.entries.EntryAt(0)->filttext[0] = QStringLiteral(".txt");
        m_state.entries.EntryAt(1)->filttext[0] = QStringLiteral(".dwg");
        m_state.entries.EntryAt(1)->SubcopyPath1_1 = plans;
        m_state.entries.EntryAt(1)->SubcopyPath1_2 = plans;
    }

    TempTree tree;
    QString plans = tree.mkdir(QStringLiteral("plans"));
    QString plan = tree.write(QStringLiteral("plans/plan.dwg"), "plan");
    RecordingReporter reporter;
};

} // namespace

TEST_F(ChooserColours, ChoosersShowTheColoursOfTheDialogsEntry)
{
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"sync-copy folder 2",
         [this] {
             TSubCopyForm form(m_state);
             form.recindex = 1;
             form.OpcopyNo = 1;
             form.dataload();
             form.RefButton2->click();
         }},
        {"sync-copy folder list",
         [this] {
             TSubCopyForm form(m_state);
             form.recindex = 1;
             form.OpcopyNo = 1;
             form.dataload();
             form.SubFolderCheck->click();
             form.SelectF->click();
         }},
        {"maintenance folder",
         [this] {
             TMenteForm form(m_state, tree.path(QStringLiteral("Parvell.ini")));
             form.recindex = 1;
             form.show();
             form.BrowseButton->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChooserSeen seen = SeeChooser(c.open);
        ASSERT_TRUE(seen.opened);
        EXPECT_EQ(seen.colourEntry, 1);
        EXPECT_TRUE(seen.marked);
    }
}
