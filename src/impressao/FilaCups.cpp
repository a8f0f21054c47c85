#include "FilaCups.h"

#ifdef TAVOLIN_CUPS
#include <QByteArray>
#include <QStringList>

#include <cups/cups.h>
#include <dlfcn.h>

#include <cmath>
#endif

#ifdef TAVOLIN_CUPS
namespace {

// The entry points, found by name in the library loaded at first use. The types come from the
// library's own header; nothing here is linked against it.
struct Cups {
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&cupsFindDestDefault) findDestDefault = nullptr;
    decltype(&ippGetResolution) getResolution = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&cupsSetServer) setServer = nullptr;
    // Not in the public header: sets the thread's last error (used to clear it).
    void (*setError)(ipp_status_t, const char *, int) = nullptr;
    bool ok = false;
};

template <typename F>
bool Acha(void *biblioteca, const char *nome, F &f)
{
    f = reinterpret_cast<F>(dlsym(biblioteca, nome));
    return f != nullptr;
}

const Cups &Biblioteca()
{
    static const Cups c = [] {
        Cups r;
        // The same library Qt's CUPS print support uses (one copy per process): the outcome of the
        // job it sends is read from here.
        void *b = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!b)
            return r;
        r.ok = Acha(b, "cupsGetNamedDest", r.getNamedDest) && Acha(b, "cupsFreeDests", r.freeDests)
            && Acha(b, "cupsGetOption", r.getOption) && Acha(b, "cupsCopyDestInfo", r.copyDestInfo)
            && Acha(b, "cupsFreeDestInfo", r.freeDestInfo) && Acha(b, "cupsFindDestDefault", r.findDestDefault)
            && Acha(b, "ippGetResolution", r.getResolution) && Acha(b, "cupsLastError", r.lastError)
            && Acha(b, "cupsLastErrorString", r.lastErrorString) && Acha(b, "cupsSetServer", r.setServer);
        Acha(b, "_cupsSetError", r.setError);
        // Never unloaded: Qt's print support may hold it as well.
        return r;
    }();
    return c;
}

// The named queue as CUPS lists it; null when there is none.
struct Destino {
    cups_dest_t *d = nullptr;
    explicit Destino(const QString &fila)
    {
        const Cups &c = Biblioteca();
        if (c.ok && !fila.isEmpty())
            d = c.getNamedDest(CUPS_HTTP_DEFAULT, fila.toLocal8Bit().constData(), nullptr);
    }
    ~Destino()
    {
        if (d)
            Biblioteca().freeDests(1, d);
    }
    Destino(const Destino &) = delete;
    Destino &operator=(const Destino &) = delete;
    const char *opcao(const char *nome) const { return Biblioteca().getOption(nome, d->num_options, d->options); }
};

}  // namespace

bool CupsDisponivel() { return Biblioteca().ok; }

int ResolucaoPadraoCups(const QString &fila)
{
    const Cups &c = Biblioteca();
    const Destino dest(fila);
    if (!dest.d)
        return 0;
    int resolucao = 0;
    if (cups_dinfo_t *info = c.copyDestInfo(CUPS_HTTP_DEFAULT, dest.d)) {
        if (ipp_attribute_t *a = c.findDestDefault(CUPS_HTTP_DEFAULT, dest.d, info, "printer-resolution")) {
            ipp_res_t unidade = IPP_RES_PER_INCH;
            int y = 0;
            const int x = c.getResolution(a, 0, &y, &unidade);
            resolucao = qMax(x, y);
            if (unidade == IPP_RES_PER_CM)
                resolucao = static_cast<int>(std::lround(resolucao * 2.54));
        }
        c.freeDestInfo(info);
    }
    if (resolucao <= 0) {
        // A queue with a driver states it as an option, such as "600dpi".
        if (const char *v = dest.opcao("Resolution"))
            resolucao = QString::fromLatin1(v).remove(QStringLiteral("dpi")).section(QLatin1Char('x'), -1).toInt();
    }
    return resolucao;
}

QString MotivoFilaParadaCups(const QString &fila)
{
    const Destino dest(fila);
    if (!dest.d)
        return QString();
    const char *estado = dest.opcao("printer-state");
    if (!estado || QByteArray(estado).toInt() != IPP_PSTATE_STOPPED)
        return QString();
    QString motivo = QStringLiteral("A impressora \"%1\" está parada: nada foi impresso.").arg(fila);
    if (const char *razoes = dest.opcao("printer-state-reasons"); razoes && qstrcmp(razoes, "none") != 0)
        motivo += QStringLiteral("\n(%1)").arg(QString::fromUtf8(razoes));
    return motivo;
}

void LimpaErroCups()
{
    const Cups &c = Biblioteca();
    if (c.ok && c.setError)
        c.setError(IPP_STATUS_OK, nullptr, 0);
}

QString ErroUltimoPedidoCups()
{
    const Cups &c = Biblioteca();
    if (!c.ok)
        return QString();
    const ipp_status_t estado = c.lastError();
    if (estado <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return QString();
    const char *texto = c.lastErrorString();
    return texto && *texto ? QString::fromUtf8(texto) : QStringLiteral("IPP 0x%1").arg(int(estado), 4, 16, QLatin1Char('0'));
}

void DefineServidorCups(const QString &servidor)
{
    const Cups &c = Biblioteca();
    if (c.ok)
        c.setServer(servidor.isEmpty() ? nullptr : servidor.toLocal8Bit().constData());
}

#else

bool CupsDisponivel() { return false; }
int ResolucaoPadraoCups(const QString &) { return 0; }
QString MotivoFilaParadaCups(const QString &) { return QString(); }
void LimpaErroCups() {}
QString ErroUltimoPedidoCups() { return QString(); }
void DefineServidorCups(const QString &) {}

#endif
