/*
 * Runs the close-time dialog modally and lends it the job log for as long as the scope object
 * lives.
 */
#include "ui/close_time_copy.h"

#include "platform/messages.h"
#include "ui/end_info_form.h"
#include "ui/main_window.h"

#include <exception>

namespace {

// Gives the job log back to the main window's pane however the dialog ends.
class CloseTimePaneScope final {
public:
    CloseTimePaneScope(TParvellMainForm& window, TLogPaneView* pane) : m_window(window)
    {
        m_window.setCloseTimePane(pane);
    }
    ~CloseTimePaneScope() { m_window.setCloseTimePane(nullptr); }
    CloseTimePaneScope(const CloseTimePaneScope&) = delete;
    CloseTimePaneScope& operator=(const CloseTimePaneScope&) = delete;

private:
    TParvellMainForm& m_window;
};

} // namespace

void RunCloseTimeCopy(TParvellMainForm& window)
{
    try {
        TEndInfoForm form(window);
        // Declared after the form, so it is destroyed first: the window lets go of the pane before
        // the form that supplied it is gone, on a throw as well.
        CloseTimePaneScope pane(window, form.paneView());
        form.exec();
    } catch (const std::exception&) {
        window.setCloseTimePane(nullptr);
        MessageOK(QStringLiteral("Error:MA002_endjob"));
    }
}
