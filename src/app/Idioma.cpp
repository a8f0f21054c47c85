#include "app/Idioma.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <mutex>

namespace {

// Only the base module's catalogue: it holds every text of Widgets and Print Support, and one file
// keeps the start short (qt_pt_BR would pull in the catalogues of modules not used here).
const QString Catalogo = QStringLiteral("qtbase_pt_BR");

// Qt's catalogue, read when Qt first asks for one of its texts (a field's context menu, a standard
// button, a shortcut's name in a menu). The first window shows none of them, so the start does not
// map and search the file. The catalogue is not installed itself: reading it then would post a
// language change to every window.
class TradutorQt : public QTranslator {
public:
    TradutorQt(QString pasta, QObject *pai) : QTranslator(pai), m_pasta(std::move(pasta)) {}

    bool isEmpty() const override { return false; }

    QString translate(const char *contexto, const char *texto, const char *desambiguacao, int n) const override
    {
        // Texts may be asked for from any thread.
        // A file that cannot be read leaves the catalogue empty: Qt's English texts then.
        std::call_once(m_lido, [this] { static_cast<void>(m_catalogo.load(Catalogo, m_pasta)); });
        return m_catalogo.translate(contexto, texto, desambiguacao, n);
    }

private:
    const QString m_pasta;
    mutable std::once_flag m_lido;
    mutable QTranslator m_catalogo;
};

}  // namespace

bool InstalaPortugues(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(pasta + u'/' + Catalogo + QStringLiteral(".qm")))
        return false;
    // Portuguese is written left to right. Said here, Qt does not ask the new catalogue for the
    // writing direction when it is installed, which would read the file at once.
    if (qobject_cast<QGuiApplication *>(&app))
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return QCoreApplication::installTranslator(new TradutorQt(pasta, &app));
}
