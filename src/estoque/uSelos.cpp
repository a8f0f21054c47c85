/*
 * Wraps the seal library's three calls and its release, each reading the single LigacaoSelos that
 * CarregaDLLSelos fills. With a bridge bound, every call goes through PonteSelos carrying bare
 * Windows-1252 bytes. Otherwise the resolved entry point is called with 256-byte length-prefixed
 * buffers. Exceptions from the library are caught and turned into an empty or false result.
 */
#include "estoque/uSelos.h"

#include "PonteProtocolo.h"
#include "estoque/PonteSelos.h"
#include "estoque/TextoAnsi.h"
#include "estoque/uLigacaoSelos.h"
#include "ui/CaixaMensagem.h"

#include <QLibrary>

LigacaoSelos &Ligacao()
{
    // A function-local static, created on first use and shared by the loader and the wrappers.
    static LigacaoSelos ligacao;
    return ligacao;
}

namespace {
// One length-prefixed text argument; the library only reads it.
struct Arg {
    explicit Arg(const QString &texto) { ParaTextoCurto(texto, bytes); }
    // The pointer points into this object. An Arg built inside the call expression lives until
    // that full expression ends, so the library reads valid bytes.
    const unsigned char *operator()() const { return bytes; }
    // The same text as the bridge carries it (its bytes without the length).
    QByteArray b() const { return QByteArray(reinterpret_cast<const char *>(bytes + 1), bytes[0]); }
    // Zero-initialised, so an empty text sends a zero length byte.
    TextoCurto bytes{};
};

namespace np = nerix::ponte;
}  // namespace

QString ObtemSelo(const QString &Usuario, const QString &Sistema, qint32 n)
{
    const LigacaoSelos &l = Ligacao();
    QString selo;
    if (l.Ponte) {
        if (!l.Ponte->Tem(np::kTemGerarSelo))
            return QString();
        const auto r = l.Ponte->GerarSelo(l.CodigoSistema, Arg(Usuario).b(), n, Arg(Sistema).b());
        // A bridge failure returns before the stock warning, which is shown only for an empty
        // seal.
        if (!r)
            return QString();  // the bridge's failure has been reported
        selo = DeWindows1252(*r);
    } else {
        if (!l.Biblioteca || !l.GerarSelo)
            return QString();
        try {
            // Zeroed so that a library that writes nothing leaves length 0. That is read as an
            // empty seal and therefore as an empty stock.
            TextoCurto resultado{};
            l.GerarSelo(resultado, l.CodigoSistema, Arg(Usuario)(), n, Arg(Sistema)());
            selo = DeTextoCurto(resultado);
        } catch (...) {
            selo.clear();
        }
    }
    // Reached for an empty answer from either road, or after an exception in the library.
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
    if (l.Ponte) {
        if (!l.Ponte->Tem(np::kTemConfirmarSelo))
            return false;
        // value_or(0) makes a bridge failure count as a refusal. Any answer other than 1, such as
        // 2, gives false.
        return l.Ponte->ConfirmarSelo(Arg(NumeroSelo).b(), Arg(Aleatorio).b(), l.CodigoSistema, Arg(Usuario).b(),
                                      NumeroRegistro, Arg(Livro).b(), Arg(Folha).b(), Arg(Termo).b(), Arg(Vazio).b(),
                                      Arg(TipoAto).b(), Zero1, Zero2, Arg(CodigoCobranca).b())
                   .value_or(0) == 1;
    }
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
    if (l.Ponte) {
        if (!l.Ponte->Tem(np::kTemCancelarSelo))
            return false;
        // Only the first 9 characters are sent: "XBCD12345 ABC" goes as "XBCD12345". Both integer
        // arguments are 0, as in the direct call below.
        return l.Ponte->CancelarSelo(Arg(Selo.left(9)).b(), 0, 0, Arg(Usuario).b()).value_or(0) == 1;
    }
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
    if (l.Ponte) {
        l.Ponte->Finaliza();
        delete l.Ponte;
        // CodigoSistema survives the reset, while every pointer returns to null, so
        // BibliotecaSelosCarregada turns false.
        const qint32 codigo = l.CodigoSistema;
        l = LigacaoSelos();
        l.CodigoSistema = codigo;
        return;
    }
    if (!l.Biblioteca)
        return;
    // FinalizaDLL runs before unload, while the library is still mapped. Errors in either step are
    // swallowed, so the binding is cleared regardless.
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
    return Ligacao().Biblioteca != nullptr || Ligacao().Ponte != nullptr;
}
