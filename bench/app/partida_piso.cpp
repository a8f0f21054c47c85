// The floor of the start-up: a bare Qt Widgets program that opens one connection to the embedded
// database and shows one window, ended as soon as that window has been painted. Prints the peak
// resident memory. With --texto the window also draws one line of text in the default face: the
// least a window that shows words must do (set up the font system, load one face, shape and
// draw the glyphs), which a blank window never does.
//
//   partida_piso [--texto] BANCO
#include <QApplication>
#include <QPainter>
#include <QSqlDatabase>

#include "PrimeiraPintura.h"

class JanelaPiso : public QWidget {
    Q_OBJECT
public:
    bool comTexto = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!comTexto)
            return;
        QPainter pintor(this);
        pintor.drawText(16, 40, QStringLiteral("Digite seu nome e senha para acessar o sistema"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool comTexto = args.removeAll(QStringLiteral("--texto")) > 0;
    if (args.size() != 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
    db.setDatabaseName(args.at(1));
    if (!db.open())
        return 1;
    PrimeiraPintura pintura("JanelaPiso");
    JanelaPiso janela;
    janela.comTexto = comTexto;
    janela.resize(652, 437);
    janela.show();
    app.exec();
    if (!pintura.pintou())
        return 1;
    InformaPicoMemoria();
    return 0;
}

#include "partida_piso.moc"
