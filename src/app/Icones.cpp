#include "Icones.h"

#include "app/MotorIconePng.h"

#include <QLatin1String>

namespace Icones {

namespace {

QString Arquivo(const char *png)
{
    return QStringLiteral(":/icones/%1.png").arg(QLatin1String(png));
}

}  // namespace

QIcon Icone(const char *nome)
{
    // A name such as "livro" matches both "livro" (24 px) and "livro@2x" (48 px). A name with no
    // entry gives an empty engine, which makes a null icon.
    const QByteArray dupla = QByteArray(nome) + "@2x";
    QList<MotorIconePng::Arquivo> arquivos;
    for (const Png &p : Todos)
        if (dupla == p.png || QByteArray(nome) == p.png)
            arquivos.append({Arquivo(p.png), QSize(p.lado, p.lado)});
    return QIcon(new MotorIconePng(arquivos));
}

QIcon IconePrograma()
{
    return QIcon(MotorDoDesenho(QStringLiteral("tavolin")));
}

QIconEngine *MotorDoDesenho(const QString &desenho)
{
    QList<MotorIconePng::Arquivo> arquivos;
    for (const Png &p : Todos)
        if (QLatin1String(p.svg) == desenho)
            arquivos.append({Arquivo(p.png), QSize(p.lado, p.lado)});
    return new MotorIconePng(arquivos);
}

}  // namespace Icones
