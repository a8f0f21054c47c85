// The act fields on a real desktop: what is pasted into "Livro" is what the database can hold, and
// the act is recorded with it.
#include "Estacao.h"

#include <QtTest>

class TesteDesktopCampos : public QObject {
    Q_OBJECT

private slots:
    void init() { DESKTOP_EXIGE(); }

    // Pasted with Ctrl+V: the characters outside Windows-1252 are refused, "µ" stays "µ" (its
    // upper case is not in Windows-1252), the rest goes in upper case; the seal is recorded.
    void colaForaDoWindows1252()
    {
        Estacao e;
        QVERIFY2(e.prepara(), qPrintable(e.erro()));
        QVERIFY2(e.iniciaEEntra(), qPrintable(e.erro()));
        const QString principal = e.janelaPrincipal();
        QVERIFY(e.defineAreaTransferencia(QString::fromUtf8("1µaΩ2")));
        e.clica(principal, Estacao::CampoLivro);
        e.tecla(principal, QStringLiteral("ctrl+v"));
        e.captura(QStringLiteral("campos-livro-colado"));

        QVERIFY2(e.selaLivroSemTraslado(), qPrintable(e.erro()));
        // No message about a failed insert.
        QVERIFY(e.janelas(Estacao::TituloAviso).isEmpty());
        QVERIFY(e.encerra());

        const QList<LinhaRastro> linhas = e.rastro();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas[0].livro, QString::fromUtf8("1µA2"));
        QCOMPARE(e.estadoSelo(QStringLiteral("TESTE0001")), QStringLiteral("usado"));
    }
};

QTEST_MAIN(TesteDesktopCampos)
#include "TesteDesktopCampos.moc"
