#pragma once
// The seal stock file shared by the library and the stock tool.
//
// One text file (UTF-8), one seal per line in load order, fields separated by tabs:
//   number, random code, state, then the data of the state:
//   R (reserved): user, system code, system name, time
//   U (used):     user, system code, system name, time of the draw, record number, book, page,
//                 term, act type, charge code, user of the confirmation, time of the confirmation
//   D (handed back, free again): user and time of the hand-back
//   L (free): nothing
// Lines starting with '#' are comments. Tabs, line breaks and backslashes inside values are
// written as \t, \n, \r and \\.
//
// This is the stock's first form, still read and changed for offices that have not converted it
// (nerix-estoque converte) to the form of records changed in place (EstoqueFixo.h). Every change
// takes an exclusive lock on "<stock>.lock", reads the stock, writes the whole new stock to
// "<stock>.novo" and renames it over the old one, so several processes never hand out the same
// seal and a process killed at any moment leaves either the old or the new stock whole. A stock
// holding one seal number twice is refused.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nerix {

class ErroEstoque : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text form was found turned into the form of records (by the tool, while waiting for its lock).
class EstoqueConvertido : public ErroEstoque {
public:
    EstoqueConvertido() : ErroEstoque("o estoque foi convertido") {}
};

constexpr std::size_t kTamanhoNumero = 9;
constexpr std::size_t kTamanhoCodigo = 3;
// The shortest seal line: number, tab, code, tab, state.
constexpr std::size_t kMinimo = kTamanhoNumero + kTamanhoCodigo + 3;

// A seal number or random code as the stock accepts them: upper-case letters and digits.
bool NumeroValido(std::string_view numero);
bool CodigoValido(std::string_view codigo);

// The whole stock held in memory as its file's text. A seal is addressed by the offset at which its
// line starts; a change replaces that one line in place.
class Estoque {
public:
    // Checks the text; raises ErroEstoque naming the first bad line.
    explicit Estoque(std::string texto);

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t Quantidade() const { return m_quantidade; }
    // The first seal's line, and the one after pos; npos past the last.
    std::size_t Primeira() const { return proxima(0); }
    std::size_t Seguinte(std::size_t pos) const;

    std::string_view Texto(std::size_t pos) const;
    std::string_view Numero(std::size_t pos) const { return std::string_view(m_texto).substr(pos, kTamanhoNumero); }
    std::string_view Codigo(std::size_t pos) const { return std::string_view(m_texto).substr(pos + kTamanhoNumero + 1, kTamanhoCodigo); }
    char Estado(std::size_t pos) const { return m_texto[pos + kTamanhoNumero + kTamanhoCodigo + 2]; }
    // The decoded fields of the line (number, code, state, state data).
    std::vector<std::string> Campos(std::size_t pos) const;

    // The seal with that number, or npos.
    std::size_t Procura(std::string_view numero) const;
    // The first free seal (free or handed back) in load order, or npos.
    std::size_t PrimeiroLivre() const;

    // Replaces the line at pos by the given fields (encoded here).
    void Troca(std::size_t pos, const std::vector<std::string> &campos);
    // Appends seals (already checked) at the end, free.
    void Acrescenta(const std::vector<std::pair<std::string, std::string>> &selos);

    const std::string &Conteudo() const { return m_texto; }
    // Hands the text back (its buffer is reused for the next read).
    std::string Libera() { return std::move(m_texto); }

private:
    // The first seal line starting at or after pos (comments and blank lines skipped).
    std::size_t proxima(std::size_t pos) const;
    std::size_t fimDaLinha(std::size_t pos) const;
    std::size_t fimDaLinhaSelo(std::size_t pos) const;  // pos starts a checked seal line
    std::string m_texto;
    std::size_t m_quantidade = 0;
};

// Encodes one line from its fields.
std::string CodificaLinha(const std::vector<std::string> &campos);

// The local time as "yyyy-mm-dd hh:mm:ss".
std::string HoraAtual();

// Runs a change of the stock file under the exclusive lock. The function gets the stock read
// from the file (empty when the file does not exist yet, if criaSeFaltar) and returns whether it
// changed it; a changed stock is written to a new file and renamed over the old one.
// Raises ErroEstoque when the stock cannot be read, parsed or written.
void AlteraEstoque(const std::string &arquivo, bool criaSeFaltar, const std::function<bool(Estoque &)> &altera,
                   int esperaMs = 10000);

// Reads the stock under a shared lock.
Estoque LeEstoque(const std::string &arquivo, int esperaMs = 10000);

// The section [Estoque] of NerixGeral.ini: Arquivo (the stock), Log (the file where the library
// notes its failures; beside the stock when not given) and EsperaTrava (seconds a change waits for
// a stock locked by another process). Relative paths are taken from the ini's folder.
struct Configuracao {
    bool iniExiste = false;
    std::string arquivo;
    std::string log;
    int esperaMs = 10000;
};
Configuracao LeConfiguracao(const std::string &caminhoIni);

// The stock file named by an ini (section Estoque, key Arquivo; a relative path is taken from the
// ini's folder); empty when the ini or the key is missing.
std::string ArquivoDoIni(const std::string &caminhoIni);

// Windows-1252 bytes to UTF-8 and back ('?' for a character without a Windows-1252 form).
std::string Utf8DeWindows1252(std::string_view bytes);
std::string Windows1252DeUtf8(std::string_view texto);

}  // namespace nerix
