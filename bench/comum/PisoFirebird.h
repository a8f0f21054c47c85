#pragma once
// The physical floor of one act's database work, written straight on the Firebird client with no
// code of the program: an attachment of its own, the act insert prepared once (the number drawn
// inside it), then for each act one transaction, the insert and its commit.
#include <QString>

class PisoFirebird {
public:
    PisoFirebird(const QString &banco, const QString &usuario, const QString &senha);
    ~PisoFirebird();
    PisoFirebird(const PisoFirebird &) = delete;
    PisoFirebird &operator=(const PisoFirebird &) = delete;

    bool Pronto() const { return m_erro.isEmpty(); }
    QString Erro() const { return m_erro; }
    // One act; false (and Erro()) on failure.
    bool Insere();

private:
    unsigned int m_db = 0;
    unsigned int m_stmt = 0;
    QString m_erro;
    bool Falhou(const long *status);
};

// The stock's floor for one seal: a small record written in place and made durable, as a draw
// and a confirmation each do. `fd` is an open file.
bool RegistroSincronizado(int fd, long posicao);
