#include "atualizacao/ClienteFtp.h"

#include "plataforma/Erro.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <curl/curl.h>

#include <filesystem>
#include <mutex>
#include <system_error>

const QString TextoTransferenciaCancelada = QStringLiteral("Transferência cancelada");

namespace {

void IniciaCurl()
{
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct TClienteFtp::Curl {
    CURL *h = nullptr;
    char erro[CURL_ERROR_SIZE] = {};
    QFile *destino = nullptr;
    bool falhaEscrita = false;
};

TClienteFtp::TClienteFtp() : m_curl(new Curl)
{
    IniciaCurl();
    m_curl->h = curl_easy_init();
}

TClienteFtp::~TClienteFtp()
{
    if (m_curl->h)
        curl_easy_cleanup(m_curl->h);
    delete m_curl;
}

void TClienteFtp::Define(const ServidorAtualizacao &servidor)
{
    if (servidor.host != m_servidor.host || servidor.porta != m_servidor.porta || servidor.usr != m_servidor.usr
        || servidor.psw != m_servidor.psw)
        m_conectado = false;
    m_servidor = servidor;
}

QString TClienteFtp::Endereco(const QString &nome) const
{
    QString base = m_servidor.host;
    if (!base.contains(QStringLiteral("://")))
        base = QStringLiteral("ftp://%1:%2/").arg(m_servidor.host).arg(m_servidor.porta);
    else if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QString::fromLatin1(QUrl::toPercentEncoding(nome));
}

void TClienteFtp::Prepara(const QString &endereco)
{
    CURL *h = m_curl->h;
    // A reset keeps the open connection, so each request reuses the login.
    curl_easy_reset(h);
    m_curl->erro[0] = '\0';
    const QByteArray url = endereco.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());  // libcurl copies option strings
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_curl->erro);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,ftps,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Larger reads than libcurl's 16 KB default: fewer calls per megabyte on a fast link.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L);
    if (!m_servidor.usr.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, m_servidor.usr.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_servidor.psw.toUtf8().constData());
    }
    // Passive mode (libcurl's own) and byte-for-byte transfers (TYPE I).
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    // TLS when the server offers it; a plain server is still reached.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    // A transfer that stalls for a minute ends with an error instead of hanging the window.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);

    // What a request without a destination receives (the headers of a size query) goes nowhere.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char *, size_t, size_t n, void *) -> size_t { return n; });
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION,
                     +[](void *dados, curl_off_t, curl_off_t agora, curl_off_t, curl_off_t) -> int {
                         auto *c = static_cast<TClienteFtp *>(dados);
                         if (c->Abortado())
                             return 1;
                         if (agora != c->m_ultimoProgresso && c->m_curl->destino) {
                             c->m_ultimoProgresso = agora;
                             if (c->Progresso)
                                 c->Progresso(agora);
                         }
                         return 0;
                     });
}

void TClienteFtp::Executa()
{
    if (Abortado())
        throw Erro(TextoTransferenciaCancelada);
    const CURLcode r = curl_easy_perform(m_curl->h);
    if (r == CURLE_OK)
        return;
    if (r == CURLE_ABORTED_BY_CALLBACK && Abortado())
        throw Erro(TextoTransferenciaCancelada);
    if (r == CURLE_WRITE_ERROR && m_curl->falhaEscrita && m_curl->destino)
        throw Erro(m_curl->destino->errorString());
    QString texto = QString::fromUtf8(m_curl->erro).trimmed();
    if (texto.isEmpty())
        texto = QString::fromUtf8(curl_easy_strerror(r));
    throw Erro(texto);
}

void TClienteFtp::Conecta()
{
    if (m_conectado)
        return;
    Prepara(Endereco(QString()));
    // Only the connection and the login: no listing, no body.
    curl_easy_setopt(m_curl->h, CURLOPT_NOBODY, 1L);
    Executa();
    m_conectado = true;
}

void TClienteFtp::Desconecta()
{
    Aborta();
    m_conectado = false;
}

bool TClienteFtp::Abortado() const
{
    return m_abortar.load() || (m_abortarExterno && m_abortarExterno->load());
}

void TClienteFtp::Aborta()
{
    m_abortar.store(true);
}

qint64 TClienteFtp::Tamanho(const QString &nome)
{
    Prepara(Endereco(nome));
    curl_easy_setopt(m_curl->h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl->h, CURLOPT_FAILONERROR, 1L);
    Executa();
    curl_off_t tamanho = -1;
    curl_easy_getinfo(m_curl->h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho);
    if (tamanho < 0)
        throw Erro(QStringLiteral("The server did not give the size of %1").arg(nome));
    return tamanho;
}

void TClienteFtp::Baixa(const QString &nome, const QString &destino)
{
    // Written beside the destination and renamed over it, so the earlier file stays until the new
    // one is whole. No sync: what is downloaded is an archive checked against its signature before
    // anything of it is used, and a copy cut off by a crash fails that check and is fetched again;
    // the program file installed from it is synced by the copier.
    const QFileInfo alvo(destino);
    QTemporaryFile arquivo(alvo.absolutePath() + QStringLiteral("/.") + alvo.fileName() + QStringLiteral(".XXXXXX"));
    if (!arquivo.open())
        throw Erro(arquivo.errorString());
    Prepara(Endereco(nome));
    curl_easy_setopt(m_curl->h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(m_curl->h, CURLOPT_WRITEDATA, m_curl);
    curl_easy_setopt(m_curl->h, CURLOPT_WRITEFUNCTION, +[](char *dados, size_t, size_t n, void *c) -> size_t {
        auto *curl = static_cast<Curl *>(c);
        const qint64 gravados = curl->destino->write(dados, static_cast<qint64>(n));
        if (gravados != static_cast<qint64>(n)) {
            curl->falhaEscrita = true;
            return 0;
        }
        return n;
    });
    m_curl->destino = &arquivo;
    m_curl->falhaEscrita = false;
    m_ultimoProgresso = -1;
    struct Fim {
        Curl *c;
        ~Fim() { c->destino = nullptr; }
    } fim{m_curl};
    Executa();
    if (!arquivo.flush())
        throw Erro(arquivo.errorString());
    arquivo.close();
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(arquivo.fileName()).toStdString(),
                            QFile::encodeName(alvo.absoluteFilePath()).toStdString(), ec);
    if (ec)
        throw Erro(QString::fromStdString(ec.message()));
    // The file now has the destination's name; nothing is left to remove.
    arquivo.setAutoRemove(false);
}
