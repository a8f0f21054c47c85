// The floor of the start-up: a bare Qt Widgets program that opens one connection to the embedded
// database and shows one window, ended as soon as that window has been painted. Prints the peak
// resident memory.
//
//   partida_piso BANCO
#include <QApplication>
#include <QSqlDatabase>

#include "PrimeiraPintura.h"

class JanelaPiso : public QWidget {
    Q_OBJECT
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().size() != 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
    db.setDatabaseName(QCoreApplication::arguments().at(1));
    if (!db.open())
        return 1;
    PrimeiraPintura pintura("JanelaPiso");
    JanelaPiso janela;
    janela.resize(652, 437);
    janela.show();
    app.exec();
    if (!pintura.pintou())
        return 1;
    InformaPicoMemoria();
    return 0;
}

#include "partida_piso.moc"
