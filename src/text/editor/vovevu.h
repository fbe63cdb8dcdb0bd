#pragma once

#include "text/editor/editor_model.h"
#include "text/editor/editor_painter.h"

#include <QAbstractScrollArea>
#include <QList>

#include <functional>

class TVOVevu;

using TUserClientTextDrawEvent =
    std::function<void(TVOVevu* sender, int l1, int l2, int dx1, int dy1, int dx2, int dy2)>;
using TUserClientDrawEvent = std::function<void(TVOVevu* sender, int cx1, int cy1, int cx2, int cy2)>;
using TUserAroundDrawEvent = std::function<void(TVOVevu* sender, int c1, int c2, int x1, int x2)>;
using TUserCaretDrawEvent = std::function<void(TVOVevu* sender, bool mode)>;
using TVOVevuNotify = std::function<void(TVOVevu* sender)>;

// The program's text editor control: a scroll area that shows a
// TEditorModel through a TEditorPainter. The log panes use it read-only and
// append to it with SetEnd + TextPaste; painting touches only the rows shown.
class TVOVevu final : public QAbstractScrollArea, public TEditorModel {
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
    void SetTxtColor2(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool ulineF,
                      int dx1, int dy1, int dx2, int dy2);
    void SetTxtColor3(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool ulineF,
                      bool boldF, bool italicF, int dx1, int dy1, int dx2, int dy2);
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

    // The caret's rectangle for the input method's composition window.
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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void ViewUpdateRows(int first, int last) override;
    void ViewUpdateAll() override;
    void ViewScrollBars() override;
    void ViewCaretMoved() override;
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
    bool FMouseDown = false;
    int FUserInput = 0;
    QRect FOldCaretRect;
};
