#pragma once

#include "editor/editor_model.h"
#include "editor/editor_painter.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>

class QMenu;
class QMimeData;
class TVOVevu;

// How a press inside the selection drags it: dmManual asks OnManualStartDrag,
// dmAutomatic drags inside this control only, dmOLEAuto drags text to and
// from other programs too (text/plain, file lists as text/uri-list).
enum TJUDragMode : std::uint8_t {
    dmManual = 0,
    dmAutomatic = 1,
    dmOLEAuto = 2,
};

enum TIMEReconvMode : std::uint8_t {
    imrAuto = 0,
    imrManual = 1,
};

using TUserClientTextDrawEvent =
    std::function<void(TVOVevu* sender, int l1, int l2, int dx1, int dy1, int dx2, int dy2)>;
using TUserClientDrawEvent = std::function<void(TVOVevu* sender, int cx1, int cy1, int cx2, int cy2)>;
using TUserAroundDrawEvent = std::function<void(TVOVevu* sender, int c1, int c2, int x1, int x2)>;
using TUserCaretDrawEvent = std::function<void(TVOVevu* sender, bool mode)>;
using TVOVevuNotify = std::function<void(TVOVevu* sender)>;
using TMouseXDownEvent = std::function<void(TVOVevu* sender, int buttonNo)>;
using TManualStartDragEvent = std::function<void(TVOVevu* sender, const QString& selectStr, bool& canDrag)>;
using TOLEDropFilesEvent = std::function<void(TVOVevu* sender, const QString& dropFiles)>;

// The program's text editor control: a scroll area that shows a
// TEditorModel through a TEditorPainter. The log panes use it read-only and
// append to it with SetEnd + TextPaste; painting touches only the rows shown.
// Screen readers read it through TVOVevuAccessible.
class TVOVevu : public QAbstractScrollArea, public TEditorModel {
    Q_OBJECT

public:
    explicit TVOVevu(QWidget* parent = nullptr);
    ~TVOVevu() override;

    const TEditorPainter& Painter() const { return FPainter; }

    // Repaints rows y1..y2 (-1 for y1: the first shown row; -1 for y2: one
    // view further) and the area below the text.
    void DrawLine(int y1, int y2);
    void ColorPrintText(int index1, int index2);
    void ColorPrintTextRC(int index1, int index2, const QRect& rc);
    void ReDesign();
    void SetEditorFont(const QFont& font);
    void SetColor(const QColor& color);
    void SetFontColor(const QColor& color);

    // Overlays. SetTxtColor2/3 paint at once and only while the control is
    // painting (from OnUserClientTextDraw); SetTxtColor keeps a temporary
    // highlight until it is repainted normally. SetTxtColor2 paints plain or
    // underlined text clipped to (dx1, dy1)-(dx2, dy2); SetTxtColor3 is the
    // same with bold and italic as well.
    void SetTxtColor(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool crNormalF);
    void SetTxtColor2(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool ulineF, int dx1,
                      int dy1, int dx2, int dy2);
    void SetTxtColor3(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool ulineF, bool boldF,
                      bool italicF, int dx1, int dy1, int dx2, int dy2);
    void SetDefCanvasSt();
    void ClearTextRC(int x1, int y1, int x2, int y2);
    // The painter while the control paints, for user-draw handlers.
    QPainter* Canvas() const { return FCanvas; }

    QString TagSearch(int& posx, int& posy, bool topOnlyF);

    // User-draw events.
    TUserClientTextDrawEvent OnUserClientTextDraw;
    TUserClientDrawEvent OnUserClientDraw;
    TUserAroundDrawEvent OnUserAroundDraw;
    TUserCaretDrawEvent OnUserCaretDraw;
    TVOVevuNotify OnPaint;

    // Input events of the control.
    TVOVevuNotify OnDblClick;
    TMouseXDownEvent OnMouseXDown;
    TVOVevuNotify OnIMEChanging;
    TVOVevuNotify OnIMEChanged;
    TVOVevuNotify OnIMEReConvert;
    TManualStartDragEvent OnManualStartDrag;
    TVOVevuNotify OnOLEDropText;
    // The dropped files' paths joined with "|".
    TOLEDropFilesEvent OnOLEDropFiles;
    // Opened at the pointer on a right click when set.
    QMenu* PopupMenu = nullptr;
    TIMEReconvMode IMEReconvMode = imrAuto;

    bool MouseDownF() const { return FMouseDown; }
    bool IMEChangingF() const { return FIMEChanging; }
    const QString& CompositionText() const { return FPreedit; }
    TJUDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TJUDragMode mode);
    // Reconversion of a one-row selection: the caret goes to its start and,
    // as no reading service is offered here, OnIMEReConvert is asked.
    void IMEReConvert();

    // Drag and drop. The drag's data: the selected text as text/plain (not
    // with dmAutomatic) and a private mark that names this control.
    QMimeData* CreateDragData() const;
    void DragInit();
    // Inserts dropped text at the caret; a drop from this control moves the
    // selection there (copyF: it stays) as two undoable edits.
    void DropText(const QString& str, bool selfDropF, bool copyF);
    // Ends a drag; one that left this control as a move takes the selection.
    void DropFinish(bool selfDropF, bool movedF);
    // The caret follows the pointer as during a mouse drag, without selecting.
    void MoveSynchroMouse(const QPoint& pos);

    // The drag routines the control's own drag and drop runs on, for a host
    // that handles a drag over this control itself (an event filter on the
    // viewport, say) and for a subclass that wants to see them.
    // OLEDragInitEx: a drag of the selection starts here (DragInit), and
    // this control is recorded as the program's drag source.
    virtual void OLEDragInitEx();
    // OLEDragOverEx: the pointer is over the viewport at clientPos.
    virtual void OLEDragOverEx(const QPoint& clientPos);
    // OLEDropTextEx: text dropped at clientPos (viewport pixels); nothing
    // outside the viewport. A drop from the recorded source is a move
    // inside this control; from another of the program's editors the
    // source's selection goes with it, unless modifiers are exactly Ctrl
    // (a copy: the source is only deselected).
    virtual void OLEDropTextEx(const QString& str, const QPoint& clientPos, Qt::KeyboardModifiers modifiers);
    // OLEDropfinishEx: the drag is over; clears this control's drag state.
    virtual void OLEDropfinishEx();
    // The control recorded by OLEDragInitEx while its drag runs, or null.
    static TVOVevu* DragSourceEditor();

    // The input method's state for this control. Qt keeps no conversion or
    // sentence mode per control, so those are only kept and given back; the
    // open state decides whether the input method serves the control
    // (closed: keys arrive as plain characters).
    void SetImeStatus(quint32 imeConvMode, quint32 imeSentMode, bool imeActiveF);
    bool GetImeStatus(quint32& imeConvMode, quint32& imeSentMode) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    void ViewUpdateRows(int first, int last) override;
    void ViewUpdateAll() override;
    void ViewScrollBars() override;
    void ViewCaretMoved() override;
    void ViewSelectionChanged() override;
    void ViewSetTxtColor(int x, int y, int len, const QColor& font, const QColor& back, bool normal) override;
    bool ViewExtendHeld() const override;

private:
    struct Highlight {
        int x, y, len;
        QColor font, back;
    };

    TEditorPainter FPainter;
    QPainter* FCanvas = nullptr;
    QList<Highlight> FHighlights;
    bool FUpdatingBars = false;
    // Keys: the key's own Shift extends (a synthetic key carries it only in
    // the event); consecutive line scrolls speed up to ScrollStep rows.
    bool HandleKey(QKeyEvent* event);
    bool IsEditorShortcut(const QKeyEvent* event) const;
    // Mouse: the 40 ms timer scrolls while the button is held outside the
    // text area.
    void AutoScrollTick();
    void ExtendToPointer(const QPoint& pos);
    void StartTextDrag();
    // Clears the drag flags and gives CaretScrollFix back.
    void EndDragState();
    bool IsOwnDrag(const QMimeData* data) const;

    bool FMouseDown = false;
    bool FKeyShift = false;
    bool FIMEChanging = false;
    bool FDragPending = false;
    bool FDragging = false;
    bool FSelfDropDone = false;
    bool FSavedScrollFix = false;
    bool FIMEOpen = true;
    quint32 FIMEConvMode = 0;
    quint32 FIMESentMode = 0;
    // The widget that had the focus before a drag came in and took it.
    QPointer<QWidget> FFocusBeforeDrop;
    int FUserInput = 0;
    int FLineRun = 0;
    int FWheelRest = 0;
    int FWheelRestX = 0;
    int FDragStartX = 0;
    int FDragStartY = 0;
    int FPreeditCursor = 0;
    TJUDragMode FDragMode = dmAutomatic;
    QString FPreedit;
    QPoint FPressPos;
    QPoint FLastMousePos;
    QTimer FScrollTimer;
    QRect FOldCaretRect;
};
