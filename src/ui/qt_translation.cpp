/*
 * Loads the texts into a translator owned by the application, because installTranslator does not
 * take ownership and the object must outlive this call.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation(QCoreApplication& app)
{
    // The interface is Japanese whatever the user's locale says.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing was installed, so the translator need not wait for app's end.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
