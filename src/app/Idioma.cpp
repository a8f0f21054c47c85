#include "app/Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstalaPortugues(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Only the base module's catalogue: it holds every text of Widgets and Print Support, and one
    // file keeps the start short (qt_pt_BR would pull in the catalogues of modules not used here).
    auto *tradutor = new QTranslator(&app);
    if (!tradutor->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tradutor;
        return false;
    }
    return QCoreApplication::installTranslator(tradutor);
}
