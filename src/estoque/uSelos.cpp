#include "estoque/uSelos.h"

#include "estoque/TextoAnsi.h"
#include "estoque/uLigacaoSelos.h"
#include "ui/CaixaMensagem.h"

#include <QLibrary>

LigacaoSelos &Ligacao()
{
    static LigacaoSelos ligacao;
    return ligacao;
}

namespace {
// One length-prefixed text argument; the library only reads it.
struct Arg {
    explicit Arg(const QString &texto) { ParaTextoCurto(texto, bytes); }
    const unsigned char *operator()() const { return bytes; }
    TextoCurto bytes{};
};
}  // namespace

QString ObtemSelo(const QString &Usuario, const QString &Sistema, qint32 n)
{
    const LigacaoSelos &l = Ligacao();
    if (!l.Biblioteca || !l.GerarSelo)
        return QString();
    QString selo;
    try {
        TextoCurto resultado{};
        l.GerarSelo(resultado, l.CodigoSistema, Arg(Usuario)(), n, Arg(Sistema)());
        selo = DeTextoCurto(resultado);
    } catch (...) {
        selo.clear();
    }
    if (selo.isEmpty()) {
        CaixaMensagem::Mostra(QMessageBox::Warning, QStringLiteral("Selo Eletrônico"),
                              QStringLiteral("Não existe nenhum selo eletrônico disponível no estoque!\r\n"
                                             "Verifique o estoque no Calvisto..."),
                              QMessageBox::Ok, true);
    }
    return selo;
}

bool ConfirmaUsoSelo(const QString &NumeroSelo, const QString &Aleatorio, const QString &Usuario,
                     qint64 NumeroRegistro, const QString &Livro, const QString &Folha,
                     const QString &Termo, const QString &Vazio, const QString &TipoAto,
                     qint32 Zero1, qint32 Zero2, const QString &CodigoCobranca)
{
    const LigacaoSelos &l = Ligacao();
    if (!l.Biblioteca || !l.ConfirmarSelo)
        return false;
    try {
        return l.ConfirmarSelo(Arg(NumeroSelo)(), Arg(Aleatorio)(), l.CodigoSistema, Arg(Usuario)(),
                               NumeroRegistro, Arg(Livro)(), Arg(Folha)(), Arg(Termo)(), Arg(Vazio)(),
                               Arg(TipoAto)(), Zero1, Zero2, Arg(CodigoCobranca)()) == 1;
    } catch (...) {
        return false;
    }
}

bool CancelaSelo(const QString &Selo, const QString &Usuario)
{
    const LigacaoSelos &l = Ligacao();
    if (!l.Biblioteca || !l.CancelarSelo)
        return false;
    try {
        return l.CancelarSelo(Arg(Selo.left(9))(), 0, 0, Arg(Usuario)()) == 1;
    } catch (...) {
        return false;
    }
}

void FinalizaSelos()
{
    LigacaoSelos &l = Ligacao();
    if (!l.Biblioteca)
        return;
    try {
        if (l.FinalizaDLL)
            l.FinalizaDLL();
    } catch (...) {
    }
    try {
        l.Biblioteca->unload();
    } catch (...) {
    }
    delete l.Biblioteca;
    const qint32 codigo = l.CodigoSistema;
    l = LigacaoSelos();
    l.CodigoSistema = codigo;
}

bool BibliotecaSelosCarregada()
{
    return Ligacao().Biblioteca != nullptr;
}
