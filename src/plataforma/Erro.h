#pragma once
// The error the platform layers and the data layer raise. It carries the text the clerk sees.
#include <QString>
#include <stdexcept>

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString &texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    QString texto() const { return m_texto; }

private:
    QString m_texto;
};

// The text the clerk sees for any error: the program's own, or what the library says.
inline QString TextoDoErro(const std::exception &erro)
{
    const auto *proprio = dynamic_cast<const Erro *>(&erro);
    return proprio ? proprio->texto() : QString::fromUtf8(erro.what());
}
