#include "app/Temas.h"

#include "ui/CaixaMensagem.h"

#include <QApplication>
#include <QFile>
#include <QtPlugin>

// The themes' pictures (`url(:/tema/<drawing>.icone)`), answered by FabricaIcones.cpp.
Q_IMPORT_PLUGIN(FabricaIconesTema)
Q_IMPORT_PLUGIN(LeitorIconesTema)

// The resources live in a static library: they are registered by hand before first use.
static void RegistraRecursos()
{
    static const bool feito = [] {
        Q_INIT_RESOURCE(recursos);
        return true;
    }();
    (void)feito;
}

namespace Temas {

void IniciaRecursos()
{
    RegistraRecursos();
}

namespace {
QString &atual()
{
    static QString nome = Windows;
    return nome;
}

QString Recurso(const QString &nome)
{
    RegistraRecursos();
    return QStringLiteral(":/temas/") + nome + QStringLiteral(".qss");
}
}  // namespace

QStringList Disponiveis()
{
    return {QStringLiteral("Amethyst Kamri"), QStringLiteral("Aqua Light Slate"), QStringLiteral("Auric"),
            QStringLiteral("Iceberg Classico"), QStringLiteral("Light"), QStringLiteral("Metropolis UI Black")};
}

bool DefineTema(const QString &nome)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (nome == Windows) {
        // The system's own look, with the few marks the program keeps in every look.
        if (app)
            app->setStyleSheet(FolhaAspectoSimples());
        atual() = nome;
        return true;
    }
    // Theme names match exactly.
    QFile arquivo(Recurso(nome));
    if (!Disponiveis().contains(nome) || !arquivo.open(QIODevice::ReadOnly)) {
        CaixaMensagem::Mostra(QMessageBox::Critical, QString(), QStringLiteral("Style '%1' not found").arg(nome),
                              QMessageBox::Close);
        return false;
    }
    if (app)
        app->setStyleSheet(QString::fromUtf8(arquivo.readAll()));
    atual() = nome;
    return true;
}

QString FolhaAspectoSimples()
{
    QFile arquivo(Recurso(Windows));
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

QString Atual()
{
    return atual();
}

}  // namespace Temas
