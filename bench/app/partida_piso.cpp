// The floor of the start-up: a bare Qt Widgets program that shows one window and opens one
// connection to the embedded database, then ends.
//
//   partida_piso BANCO
#include <QApplication>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().size() != 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
    db.setDatabaseName(QCoreApplication::arguments().at(1));
    if (!db.open())
        return 1;
    QWidget janela;
    janela.resize(652, 437);
    janela.show();
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    return app.exec();
}
