// Appends numbered lines to a log, as one more program of the workstation would:
// escreve_diario <file> <tag> <count>
#include "ui/Diario.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    Diario::DefineArquivo(QString::fromLocal8Bit(argv[1]));
    Diario::DefineLimite(qint64(1) << 40, 0);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int quantos = QByteArray(argv[3]).toInt();
    // Long lines, so a torn write would show.
    const QString enchimento(300, QLatin1Char('x'));
    for (int i = 0; i < quantos; ++i)
        Diario::Escreve(tag + QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ') + enchimento);
    return 0;
}
