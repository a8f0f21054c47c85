// Small routines shared by the whole program.
#include "ui/Utilitarios.h"

#include "plataforma/Erro.h"
#include "plataforma/Plataforma.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

// The tick at which the current wait started.
std::atomic<quint32> inicioEspera{0};

// Removes blanks and control characters (everything up to the space) at both ends.
QString apara(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

std::filesystem::path caminhoSistema(const QString &caminho)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(caminho.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(caminho).toStdString());
#endif
}

// Whether both names reach the same file (same path, a link, a hard link).
bool mesmoArquivo(const QString &a, const QString &b)
{
    std::error_code erro;
    const bool igual = std::filesystem::equivalent(caminhoSistema(a), caminhoSistema(b), erro);
    return !erro && igual;
}

}  // namespace

QString PreencheEsquerda(const QString &texto, int largura, QChar preenche)
{
    if (texto.size() >= largura)
        return texto;
    return QString(largura - texto.size(), preenche) + texto;
}

QString Int64ParaTexto(qint64 valor)
{
    return QString::number(valor);
}

QString FormataNumero(int decimais, double valor)
{
    return FormataNumero(decimais, valor, QLocale());
}

QString FormataNumero(int decimais, double valor, const QLocale &local)
{
    decimais = qBound(0, decimais, 15);
    // Fixed point with "." and no separators, then the user's separators put in.
    const QString fixo = QString::number(valor, 'f', decimais);
    const qsizetype ponto = fixo.indexOf(QLatin1Char('.'));
    QString inteira = ponto < 0 ? fixo : fixo.left(ponto);
    const QString fracao = ponto < 0 ? QString() : local.decimalPoint() + fixo.mid(ponto + 1);

    QString sinal;
    if (inteira.startsWith(QLatin1Char('-'))) {
        sinal = QStringLiteral("-");
        inteira.remove(0, 1);
    }
    const QString milhar = local.groupSeparator();
    for (qsizetype pos = inteira.size() - 3; pos > 0; pos -= 3)
        inteira.insert(pos, milhar);
    return sinal + inteira + fracao;
}

QString RemoveCaractere(QChar c, const QString &texto)
{
    QString resultado = texto;
    resultado.remove(c, Qt::CaseSensitive);
    return resultado;
}

void Aguarda(quint32 milissegundos)
{
    inicioEspera = plataforma::ContadorMs();
    // Unsigned difference: a wrap of the counter does no harm. The thread sleeps for what is
    // left instead of reading the counter in a loop, so a wait costs no processor time.
    for (;;) {
        const quint32 passados = plataforma::ContadorMs() - inicioEspera.load();
        if (passados >= milissegundos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(milissegundos - passados));
    }
}

bool CopiaArquivo(const QString &origem, const QString &destino)
{
    QFile fonte(origem);
    if (!fonte.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível abrir o arquivo \"%1\" para cópia: %2")
                       .arg(origem, fonte.errorString()));
    // Cutting the destination would empty the source itself: the file already holds the bytes.
    if (mesmoArquivo(origem, destino))
        return true;
    // The copy goes to a new file beside the destination, synced and then renamed over it: a
    // program that has the old file loaded keeps its pages, and a copy that fails midway leaves
    // the old file whole instead of a cut one.
    QSaveFile alvo(destino);
    if (!alvo.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(destino, alvo.errorString()));
    // The copy gets the source's permissions (a library stays executable), not the old file's.
    alvo.setPermissions(fonte.permissions());

    const qint64 tamanho = fonte.size();
    qint64 copiados = 0;
    QByteArray bloco(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = fonte.read(bloco.data(), bloco.size());
        if (lidos <= 0)
            break;
        if (alvo.write(bloco.constData(), lidos) != lidos)
            break;
        copiados += lidos;
    }
    if (copiados != tamanho) {
        alvo.cancelWriting();
        return false;
    }
    return alvo.commit();
}

QString VersaoArquivo(const QString &caminhoPrograma)
{
    const plataforma::RegistroVersao registro = plataforma::LeRegistroVersao(caminhoPrograma);
    QString resultado;
    if (!registro.existe || !registro.temTabela)
        return resultado;
    if (registro.fileVersion)
        resultado = apara(*registro.fileVersion);
    if (registro.comments)
        resultado += QStringLiteral(" - ") + apara(*registro.comments);
    return resultado;
}
