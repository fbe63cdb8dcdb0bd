/*
 * Builds two tables of icons, each on its first call, and hands out references that stay valid for
 * the rest of the run. A command icon is looked up in the icon theme first and drawn as a white
 * glyph on a coloured square only when the theme has none; the markers are drawn circles. Pixmaps
 * are made on the way, so the first call needs the application object to exist.
 */
#include "ui/image_set.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

struct CommandImage {
    const char* name;
    const char* themeIcon;
    // UTF-8 text, unlike the two names above, which are read as Latin-1.
    const char* glyph;
    // Written without an alpha byte: a QColor made from a QRgb ignores alpha, so the colours come
    // out opaque.
    QRgb colour;
};

// One colour per family: copies blue, entries green, files amber, removal red,
// settings grey, help violet.
constexpr CommandImage Commands[] = {
    {"addcopy", "go-next", "→", 0x2f6fb5},
    {"additem", "list-add", "+", 0x3c8d3c},
    {"backup", "document-save", "B", 0x2f6fb5},
    {"backupall", "document-save-all", "≡", 0x2f6fb5},
    {"copy", "edit-copy", "⧉", 0xc98a16},
    {"copyfolder", "folder-copy", "⧉", 0x3c8d3c},
    {"cut", "edit-cut", "✂", 0xc98a16},
    {"deleteitem", "list-remove", "−", 0xb83b3b},
    {"delete", "edit-delete", "×", 0xb83b3b},
    {"down", "go-down", "↓", 0x666666},
    {"explorer", "system-file-manager", "⌂", 0xc98a16},
    {"filecopy", "document-save-as", "⎘", 0xc98a16},
    {"folder", "folder", "▭", 0xc98a16},
    {"help", "help-contents", "?", 0x7a4fb0},
    {"mante", "preferences-system", "⚒", 0x666666},
    {"mirrorcopy", "view-refresh", "⇄", 0x2f6fb5},
    {"open", "folder-open", "▱", 0xc98a16},
    {"openfile", "document-open", "↗", 0xc98a16},
    {"paste", "edit-paste", "⎀", 0xc98a16},
    {"pencil", "document-edit", "✎", 0xc98a16},
    {"property", "document-properties", "≔", 0x666666},
    {"refrash", "view-refresh", "⟳", 0x666666},
    {"rename", "edit-rename", "✎", 0xc98a16},
    {"revisioncopy", "document-open-recent", "R", 0x2f6fb5},
    {"stop", "process-stop", "■", 0xb83b3b},
    {"syccopy1", "emblem-synchronizing", "1", 0x2f6fb5},
    {"syccopy2", "emblem-synchronizing", "2", 0x2f6fb5},
    {"syccopyall", "emblem-synchronizing", "∞", 0x2f6fb5},
    {"system", "preferences-system", "⚙", 0x666666},
    {"trash", "user-trash", "⌫", 0xb83b3b},
    {"tray", "go-bottom", "▾", 0x666666},
    {"up", "go-up", "↑", 0x666666},
};

QPixmap drawnPictogram(const QString& glyph, const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    // Everything scales with the size: 32 gives a margin of 2, a square of 28, corner radii of 6.4
    // and a font of 19 pixels.
    const qreal margin = size / 16.0;
    painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 5.0, size / 5.0);
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(size * 0.6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

QIcon commandIcon(const CommandImage& image)
{
    // A null icon means the theme lacks the name. The choice is made once, while the table is
    // built, and a later theme change does not revisit it.
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(image.themeIcon));
    if (!themed.isNull())
        return themed;
    QIcon icon;
    // Each size is drawn on its own, so the small icons are not shrunk from a large picture.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(drawnPictogram(QString::fromUtf8(image.glyph), QColor(image.colour), size));
    return icon;
}

QIcon marker(const QColor& colour)
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(150));
        painter.setBrush(colour);
        // At size 32 the inset is 6.4, which leaves a circle 19.2 across, centred in the
        // transparent pixmap.
        const qreal inset = size * 0.2;
        painter.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

const ImageList& CommandImages()
{
    static const ImageList images = [] {
        ImageList list;
        for (const CommandImage& image : Commands)
            list.insert(QString::fromLatin1(image.name), commandIcon(image));
        return list;
    }();
    return images;
}

const ImageList& MarkerImages()
{
    static const ImageList images = [] {
        const QRgb colours[] = {0x2f6fb5, 0xd03030, 0xe0a020, 0x30a040, 0x8a4fc0, 0x20a0b0, 0x808080};
        ImageList list;
        // Index 0 becomes bit2 and index 6 becomes bit8, so the order of the colours decides how
        // each marker looks, and the bound must match their number.
        for (int i = 0; i < 7; ++i)
            list.insert(QStringLiteral("bit%1").arg(i + 2), marker(QColor(colours[i])));
        return list;
    }();
    return images;
}
