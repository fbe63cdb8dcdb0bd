/*
 * Takes the first of three monospace families that is installed; if there is none, the typewriter
 * style hint and fixed pitch guide Qt in choosing a substitute.
 */
#include "editor/editor_font.h"

#include <QFontDatabase>
#include <QStringList>

QFont DefaultEditorFont(int pointSize)
{
    QFont font;
    const QStringList families = QFontDatabase::families();
    for (const char* candidate : {"Noto Sans Mono CJK JP", "Noto Sans Mono CJK SC", "Monospace"}) {
        if (families.contains(QString::fromLatin1(candidate))) {
            font.setFamily(QString::fromLatin1(candidate));
            break;
        }
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(pointSize);
    return font;
}
