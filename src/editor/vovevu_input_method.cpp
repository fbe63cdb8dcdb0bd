// The editor control and the input method: the composition is shown in
// place at the caret, its result is typed, and the candidate window is
// placed at the caret.
#include "editor/vovevu.h"
#include "editor/vovevu_input_scope.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include <algorithm>

void TVOVevu::inputMethodEvent(QInputMethodEvent* event)
{
    const TUserInputScope input(FUserInput);
    const QString preedit = event->preeditString();
    // The flag limits OnIMEChanging to the first event of a composition; later changes to the
    // preedit skip this block.
    if (!preedit.isEmpty() && !FIMEChanging) {
        FIMEChanging = true;
        if (CaretScrollFix())
            ScrollCaretIntoView();
        if (OnIMEChanging)
            OnIMEChanging(this);
    }
    FPreedit = ReadOnly() ? QString() : preedit;
    // The cursor stands at the end unless an attribute places it; a start of 9 in a preedit of 5
    // is cut to 5.
    FPreeditCursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor)
            FPreeditCursor = std::clamp(a.start, 0, int(preedit.size()));
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() && !ReadOnly()) {
        // A reconversion replaces the text it was given (the selection).
        if (event->replacementLength() > 0 && !Selmode()) {
            // replacementStart counts from the caret: at column 8, a start of -3 and length 3
            // select columns 5 to 8 for TypeText to replace.
            const int x = std::max(0, CurposX() + event->replacementStart());
            SetSelLine(x, CurposY(), x + event->replacementLength(), CurposY());
        }
        TypeText(commit);
    }
    // Comes after the commit is typed, so OnIMEChanged finds the result already in the text.
    if (preedit.isEmpty() && FIMEChanging) {
        FIMEChanging = false;
        if (OnIMEChanged)
            OnIMEChanged(this);
    }
    int px = 0, py = 0;
    GetCurPostoPix(CurposX(), CurposY(), px, py);
    viewport()->update(QRect(0, py, viewport()->width(), LineHeight()));
    // Makes the input method ask for the cursor rectangle again.
    updateMicroFocus();
    event->accept();
}

QVariant TVOVevu::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return FIMEOpen && !ReadOnly();
    case Qt::ImCursorRectangle: {
        int px = 0, py = 0;
        GetCurPostoPix(CurposX(), CurposY(), px, py);
        // The preedit is not part of the row's text, so its width up to the cursor is added.
        px += TextWidth(QStringView(FPreedit).left(FPreeditCursor));
        return QRect(viewport()->geometry().topLeft() + QPoint(px, py), QSize(2, FontHeight()));
    }
    case Qt::ImFont:
        return Font();
    case Qt::ImCursorPosition:
        return CurposX();
    case Qt::ImAnchorPosition:
        // Positions are columns in the caret's row, the only row given as surrounding text. An
        // anchor in another row can't be expressed, so the caret's column is given.
        return GCurposY() == CurposY() ? GCurposX() : CurposX();
    case Qt::ImSurroundingText:
        return Row(CurposY()).left(RowTextLen(CurposY()));
    case Qt::ImCurrentSelection:
        return SelText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TVOVevu::IMEReConvert()
{
    // Anything but a stream selection within one row is cleared, and OnIMEReConvert is not called.
    if (!StreamSelection() || BoxSelMode() || FIMEChanging || GCurposY() != ECurposY()) {
        if (Selmode())
            ResetSel();
        return;
    }
    // The caret goes to the selection's start.
    const int x1 = std::min(GCurposX(), ECurposX()), x2 = std::max(GCurposX(), ECurposX());
    const int y = CurposY();
    // The ends are set to match the caret: columns 3 to 9 give FGCurposX 9 and FECurposX 3.
    FGCurposX = x2;
    FECurposX = x1;
    MoveCaretTo(x1, y, crNormal, false);
    viewport()->update();
    if (OnIMEReConvert)
        OnIMEReConvert(this);
}

void TVOVevu::SetImeStatus(quint32 imeConvMode, quint32 imeSentMode, bool imeActiveF)
{
    FIMEConvMode = imeConvMode;
    FIMESentMode = imeSentMode;
    if (imeActiveF == FIMEOpen)
        return;
    // A composition under way is finished as the user sees it before the
    // input method lets go of the control.
    if (!imeActiveF && FIMEChanging && hasFocus())
        QGuiApplication::inputMethod()->commit();
    // Changed only after the commit, since ImEnabled is answered from this flag.
    FIMEOpen = imeActiveF;
    setAttribute(Qt::WA_InputMethodEnabled, imeActiveF);
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool TVOVevu::GetImeStatus(quint32& imeConvMode, quint32& imeSentMode) const
{
    imeConvMode = FIMEConvMode;
    imeSentMode = FIMESentMode;
    // Tells whether the input method is open, not whether the call succeeded.
    return FIMEOpen;
}
