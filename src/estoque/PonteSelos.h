#pragma once
// The seal stock library reached through the bridge program (nerix-ponte), which hosts it in a
// process of its own: on Windows a 64-bit program uses the maker's 32-bit library this way, and a
// library that crashes or hangs takes the bridge down, not the program.
//
// A call that the bridge does not answer (it ended, it did not answer within the wait, it
// answered something that is not the protocol) shows the clerk one message, is logged, and gives
// the same result as an absent entry point; the bridge is started again for the next call. A seal
// the library had reserved for the ended bridge is handed back by the library itself, which frees
// the reservations of processes that ended.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class QProcess;

class PonteSelos {
public:
    // programa: the bridge; biblioteca: the library it loads; esperaMs: how long a call may take.
    PonteSelos(const QString &programa, const QString &biblioteca, int esperaMs);
    ~PonteSelos();
    PonteSelos(const PonteSelos &) = delete;
    PonteSelos &operator=(const PonteSelos &) = delete;

    // Starts the bridge and reads its greeting. False when it could not be started or could not
    // load the library; erro says why.
    bool Inicia(QString &erro);

    // Whether the library has the entry point (a bit of the protocol's kTem...).
    bool Tem(quint8 entrada) const { return (m_entradas & entrada) != 0; }

    // The calls; nullopt when the bridge failed (the clerk has been told).
    std::optional<QByteArray> GerarSelo(qint32 codigoSistema, const QByteArray &usuario, qint32 n,
                                        const QByteArray &sistema);
    std::optional<qint32> ConfirmarSelo(const QByteArray &numero, const QByteArray &aleatorio, qint32 codigoSistema,
                                        const QByteArray &usuario, qint64 registro, const QByteArray &livro,
                                        const QByteArray &folha, const QByteArray &termo, const QByteArray &vazio,
                                        const QByteArray &tipoAto, qint32 zero1, qint32 zero2,
                                        const QByteArray &cobranca);
    std::optional<qint32> CancelarSelo(const QByteArray &numero, qint32 zero1, qint32 zero2,
                                       const QByteArray &usuario);
    // FinalizaDLL, then the bridge's input is closed and it ends.
    void Finaliza();

    // The bridge's process id while it runs (tests), 0 otherwise.
    qint64 Processo() const;

private:
    std::optional<QByteArray> chama(const char *entrada, const QByteArray &pedido);
    bool leQuadro(QByteArray &conteudo, int esperaMs, QString &motivo);
    void encerra();
    void falhou(const char *entrada, const QString &motivo);

    QString m_programa;
    QString m_biblioteca;
    int m_esperaMs;
    QProcess *m_processo = nullptr;
    quint8 m_entradas = 0;
};

// The message the clerk sees when the bridge fails in a call.
QString TextoFalhaPonte(const QString &entrada, const QString &motivo);
