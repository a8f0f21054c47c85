/*
 * Runs the seal library's bridge as a child process and talks to it over its standard input and
 * output, one length-prefixed frame per request and per reply. Inicia starts the process and
 * checks its greeting, which carries the set of entry points the library has. Each call goes
 * through chama, which starts the bridge when none runs, sends the frame and reads one reply
 * frame. GerarSelo, ConfirmarSelo and CancelarSelo encode their arguments with Escritor and decode
 * the reply with Leitor. Any failure goes through falhou, which ends the bridge so the next call
 * starts a fresh one; Finaliza belongs at the end of the session.
 */
#include "estoque/PonteSelos.h"

#include "PonteProtocolo.h"
#include "ui/CaixaMensagem.h"
#include "ui/Diario.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace np = nerix::ponte;

namespace {

// The size is passed along with the data, so zero bytes inside the array are kept rather than
// ending the string.
std::string bytes(const QByteArray &b)
{
    return std::string(b.constData(), std::size_t(b.size()));
}

// How long the bridge may take to start and load the library (a network folder can be slow).
constexpr int kEsperaInicioMs = 30000;

}  // namespace

QString TextoFalhaPonte(const QString &entrada, const QString &motivo)
{
    return QStringLiteral("A biblioteca de selos eletrônicos falhou em ") + entrada + QStringLiteral(" (") + motivo
           + QStringLiteral(").\rA operação não foi concluída; os selos que a biblioteca tinha reservado voltam ao estoque.");
}

PonteSelos::PonteSelos(const QString &programa, const QString &biblioteca, int esperaMs)
    : m_programa(programa), m_biblioteca(biblioteca), m_esperaMs(esperaMs)
{
}

PonteSelos::~PonteSelos()
{
    encerra();
}

qint64 PonteSelos::Processo() const
{
    // A bridge that has ended gives 0 even before encerra has deleted its QProcess.
    return m_processo && m_processo->state() == QProcess::Running ? m_processo->processId() : 0;
}

bool PonteSelos::Inicia(QString &erro)
{
    // Any previous bridge is ended and deleted first, so at most one process is owned through
    // m_processo.
    encerra();
    m_processo = new QProcess;
    // What the library or the bridge say on their error output reaches the program's.
    m_processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_UNIX
    // The bridge gets its three channels and nothing else of the program: an inherited database
    // file or connection would stay open (and locked) in it for as long as it runs.
    m_processo->setChildProcessModifier([] {
        // This runs in the child before the bridge program starts. When sysconf gives -1 or a
        // value above 65536, the loop stops at 65536; descriptors 0 to 2 are left as they are.
        const long maximo = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (maximo > 0 && maximo < 65536 ? int(maximo) : 65536); ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    });
#endif
    m_processo->start(m_programa, {QDir::toNativeSeparators(m_biblioteca)}, QIODevice::ReadWrite);
    if (!m_processo->waitForStarted(kEsperaInicioMs)) {
        erro = QStringLiteral("a ponte ") + QDir::toNativeSeparators(m_programa)
               + QStringLiteral(" não pôde ser iniciada: ") + m_processo->errorString();
        encerra();
        return false;
    }
    QByteArray saudacao;
    QString motivo;
    // The greeting gets the fixed 30-second start-up wait, not the per-call m_esperaMs.
    if (!leQuadro(saudacao, kEsperaInicioMs, motivo)) {
        erro = QStringLiteral("a ponte não respondeu ao iniciar (") + motivo + QLatin1Char(')');
        encerra();
        return false;
    }
    const std::string s = bytes(saudacao);
    np::Leitor l(s);
    std::string marca;
    // The greeting is the marker bytes, a status byte, the entry-points byte and a text; Fim
    // rejects a greeting with bytes left after the text.
    for (std::size_t i = 0; i < np::kSaudacao.size(); ++i)
        marca.push_back(char(l.Byte()));
    const quint8 situacao = l.Byte();
    const quint8 entradas = l.Byte();
    const std::string mensagem = l.Texto();
    if (marca != np::kSaudacao || !l.Fim()) {
        erro = QStringLiteral("a ponte respondeu fora do protocolo ao iniciar");
        encerra();
        return false;
    }
    if (situacao != np::kOk) {
        erro = QString::fromLocal8Bit(mensagem.c_str());
        encerra();
        return false;
    }
    // Tem reads this byte, so entry points are only known after a greeting with status kOk.
    m_entradas = entradas;
    return true;
}

void PonteSelos::encerra()
{
    if (!m_processo)
        return;
    if (m_processo->state() != QProcess::NotRunning) {
        // Closing the bridge's input asks it to end; it gets 3 seconds, then it is killed and
        // waited for 3 seconds more.
        m_processo->closeWriteChannel();
        if (!m_processo->waitForFinished(3000)) {
            m_processo->kill();
            m_processo->waitForFinished(3000);
        }
    }
    delete m_processo;
    m_processo = nullptr;
}

bool PonteSelos::leQuadro(QByteArray &conteudo, int esperaMs, QString &motivo)
{
    // One deadline covers both the header and the body, so a frame as a whole takes at most
    // esperaMs.
    const QDeadlineTimer prazo(esperaMs);
    auto espera = [&](qint64 quantos) {
        while (m_processo->bytesAvailable() < quantos) {
            if (m_processo->state() == QProcess::NotRunning) {
                motivo = QStringLiteral("a ponte terminou inesperadamente");
                return false;
            }
            // The wait is at least 1 ms, so an almost-expired deadline never passes 0 or a
            // negative time to waitForReadyRead.
            if (prazo.hasExpired() || !m_processo->waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())))) {
                // Data may have arrived just as the wait gave up, so the count is checked again
                // before calling it a failure.
                if (m_processo->bytesAvailable() >= quantos)
                    return true;
                if (m_processo->state() == QProcess::NotRunning)
                    motivo = QStringLiteral("a ponte terminou inesperadamente");
                else if (prazo.hasExpired())
                    motivo = QStringLiteral("sem resposta em %1 segundos").arg(esperaMs / 1000.0, 0, 'g', 3);
                else
                    motivo = QStringLiteral("a ponte terminou inesperadamente");
                return false;
            }
        }
        return true;
    };
    if (!espera(4))
        return false;
    const QByteArray cabecalho = m_processo->read(4);
    const quint32 tamanho = np::LeU32(reinterpret_cast<const unsigned char *>(cabecalho.constData()));
    // A zero length or one above kMaiorQuadro is refused before waiting for the body, so a garbled
    // header cannot make the call wait for an oversized body.
    if (tamanho == 0 || tamanho > np::kMaiorQuadro) {
        motivo = QStringLiteral("resposta fora do protocolo");
        return false;
    }
    if (!espera(qint64(tamanho)))
        return false;
    // Only this frame's bytes are read; anything after it stays buffered.
    conteudo = m_processo->read(tamanho);
    return true;
}

void PonteSelos::falhou(const char *entrada, const QString &motivo)
{
    // The bridge is ended whatever state it is in; the next call starts a new one, whose library
    // hands back what this one left reserved.
    if (m_processo) {
        // The bridge is killed rather than asked to end, since a bridge that has hung would not
        // read its closed input; encerra then only deletes the QProcess.
        m_processo->kill();
        m_processo->waitForFinished(3000);
    }
    encerra();
    Diario::Escreve(QStringLiteral("falha na biblioteca de selos: a ponte falhou em ") + QLatin1String(entrada)
                    + QStringLiteral(" (") + motivo + QLatin1Char(')'));
    CaixaMensagem::Mostra(QMessageBox::Critical, QStringLiteral("Selo Eletrônico"),
                          TextoFalhaPonte(QLatin1String(entrada), motivo), QMessageBox::Ok, true);
}

std::optional<QByteArray> PonteSelos::chama(const char *entrada, const QByteArray &pedido)
{
    // The bridge is started lazily: on the first call and again after any failure.
    if (!m_processo || m_processo->state() != QProcess::Running) {
        QString erro;
        if (!Inicia(erro)) {
            falhou(entrada, erro);
            return std::nullopt;
        }
    }
    const std::string quadro = np::Quadro(bytes(pedido));
    if (m_processo->write(quadro.data(), qint64(quadro.size())) != qint64(quadro.size())) {
        falhou(entrada, QStringLiteral("a ponte não recebeu o pedido"));
        return std::nullopt;
    }
    QByteArray resposta;
    QString motivo;
    if (!leQuadro(resposta, m_esperaMs, motivo)) {
        falhou(entrada, motivo);
        return std::nullopt;
    }
    const quint8 situacao = resposta.isEmpty() ? quint8(np::kPedidoInvalido) : quint8(resposta.at(0));
    // An absent entry point is not a failure: no message is shown and the bridge keeps running.
    if (situacao == np::kAusente)
        return std::nullopt;  // as an absent entry point: nothing to tell
    if (situacao != np::kOk) {
        falhou(entrada, QStringLiteral("pedido recusado pela ponte"));
        return std::nullopt;
    }
    // Everything after the status byte is the entry point's own reply.
    return resposta.mid(1);
}

std::optional<QByteArray> PonteSelos::GerarSelo(qint32 codigoSistema, const QByteArray &usuario, qint32 n,
                                                const QByteArray &sistema)
{
    // The fields go in this order, after the operation byte, and the bridge reads them in the same
    // order.
    np::Escritor e;
    e.Byte(np::kGerarSelo);
    e.Int32(codigoSistema);
    e.Texto(bytes(usuario));
    e.Int32(n);
    e.Texto(bytes(sistema));
    const auto r = chama("GerarSelo", QByteArray::fromStdString(e.conteudo));
    if (!r)
        return std::nullopt;
    const std::string s = bytes(*r);
    np::Leitor l(s);
    const std::string selo = l.Texto();
    // Extra bytes after the seal text count as a protocol failure, so the clerk is told and the
    // bridge is ended.
    if (!l.Fim()) {
        falhou("GerarSelo", QStringLiteral("resposta fora do protocolo"));
        return std::nullopt;
    }
    return QByteArray::fromStdString(selo);
}

namespace {
// The reply must be exactly one Int32. Otherwise the result is nullopt without falhou, so no
// message is shown and the bridge keeps running.
std::optional<qint32> inteiro(const std::optional<QByteArray> &r)
{
    if (!r)
        return std::nullopt;
    const std::string s(r->constData(), std::size_t(r->size()));
    np::Leitor l(s);
    const qint32 v = l.Int32();
    if (!l.Fim())
        return std::nullopt;
    return v;
}
}  // namespace

std::optional<qint32> PonteSelos::ConfirmarSelo(const QByteArray &numero, const QByteArray &aleatorio,
                                                qint32 codigoSistema, const QByteArray &usuario, qint64 registro,
                                                const QByteArray &livro, const QByteArray &folha,
                                                const QByteArray &termo, const QByteArray &vazio,
                                                const QByteArray &tipoAto, qint32 zero1, qint32 zero2,
                                                const QByteArray &cobranca)
{
    np::Escritor e;
    e.Byte(np::kConfirmarSelo);
    e.Texto(bytes(numero));
    e.Texto(bytes(aleatorio));
    e.Int32(codigoSistema);
    e.Texto(bytes(usuario));
    e.Int64(registro);
    // These five texts are written in this fixed order, between the record number and the two
    // integers.
    for (const QByteArray *t : {&livro, &folha, &termo, &vazio, &tipoAto})
        e.Texto(bytes(*t));
    e.Int32(zero1);
    e.Int32(zero2);
    e.Texto(bytes(cobranca));
    return inteiro(chama("ConfirmarSelo", QByteArray::fromStdString(e.conteudo)));
}

std::optional<qint32> PonteSelos::CancelarSelo(const QByteArray &numero, qint32 zero1, qint32 zero2,
                                               const QByteArray &usuario)
{
    np::Escritor e;
    e.Byte(np::kCancelarSelo);
    e.Texto(bytes(numero));
    e.Int32(zero1);
    e.Int32(zero2);
    e.Texto(bytes(usuario));
    return inteiro(chama("CancelarSelo", QByteArray::fromStdString(e.conteudo)));
}

void PonteSelos::Finaliza()
{
    // Only a running bridge has a library to finalise; none is started for it.
    if (m_processo && m_processo->state() == QProcess::Running && Tem(np::kTemFinalizaDLL)) {
        const std::string quadro = np::Quadro(std::string(1, char(np::kFinalizaDLL)));
        m_processo->write(quadro.data(), qint64(quadro.size()));
        QByteArray resposta;
        QString motivo;
        // Whatever the reply, encerra then closes the bridge's input and waits for it to end.
        leQuadro(resposta, m_esperaMs, motivo);  // a failure at the end is ignored, as with the library
    }
    encerra();
}
