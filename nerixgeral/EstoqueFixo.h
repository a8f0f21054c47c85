#pragma once
// The seal stock in fixed-size records, changed in place: a draw, a confirmation or a hand-back
// rewrites one record of 512 bytes and syncs it, whatever the size of the stock.
//
// File layout (all numbers little-endian):
//   0     256 bytes  preamble, written once: "NERIXEST", format version, record size, a note
//   256   256 bytes  header, copy A   } crc, sequence, "NERIXCAB", count of seals, next free
//   512   256 bytes  header, copy B   } seal (a lower bound: no seal before it is free)
//   1024 + 512 * i   the record of seal i (load order), two copies of 256 bytes each:
//         crc32 of the rest, sequence, number (9), code (3), state (L R U D), count of text
//         fields, flags, then the text fields (a length byte and the bytes each) or, when they
//         do not fit, where they are in "<stock>.textos" (offset, size, crc32).
//
// A change writes the new version into the copy that is not current, with the sequence one
// higher, and syncs: the current copy is the valid one (crc right) with the higher sequence. A
// write torn by a crash or a power cut spoils only the copy being written, so the record reads as
// before the change, which was never reported done; the check on opening rewrites the torn copy
// from the good one. Texts too long for the record go first to "<stock>.textos" (appended and
// synced before the record that points to them). Every call holds a record lock (fcntl) on the
// stock file, which NFS and SMB clients carry to the file's server (see Arquivo::Trava).
//
// The state's text fields are those of the text form of the stock (see Estoque.h), so both forms
// list alike:
//   R: user, system code, system name, time, workstation, process id, process start
//   U: the first four of R, record number, book, page, term, act type, charge code, user of the
//      confirmation, time of the confirmation, then workstation, process id, process start of R
//   D: user, time of the hand-back, reason (when released for a holder that has ended)
#include "Arquivo.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nerix {

constexpr std::size_t kTamanhoCopia = 256;
constexpr std::size_t kTamanhoRegistro = 2 * kTamanhoCopia;
constexpr std::uint64_t kInicioRegistros = 1024;

struct Selo {
    std::string numero;
    std::string codigo;
    char estado = 'L';
    std::vector<std::string> dados;  // the state's text fields
};

// Counts for the tool's summary and the check.
struct Contagem {
    std::size_t livre = 0, reservado = 0, usado = 0, devolvido = 0;
    std::size_t reparados = 0;  // torn copies rewritten from the good one
    std::size_t liberados = 0;  // reservations of ended holders released
};

class EstoqueFixo {
public:
    // Whether the file starts as a stock of this form (false for the text form or no file).
    static bool EhFormaFixa(const std::string &arquivo);

    // Writes a new stock of free seals to arquivo (through a new file renamed over it; the
    // permissions of modelo when given, else the umask's).
    static void Cria(const std::string &arquivo, const std::vector<std::pair<std::string, std::string>> &selos,
                     const std::string &modelo = {});
    // Writes the seals given (any state) as a new stock; used to convert the text form.
    static void CriaDe(const std::string &arquivo, const std::vector<Selo> &selos, const std::string &modelo);

    // Opens and checks the whole stock: every record readable, no seal number twice. With
    // escrita, torn copies are repaired and, with liberaEncerradas, reservations whose holder
    // has ended on this workstation are handed back. Raises ErroEstoque.
    void Abre(const std::string &arquivo, bool escrita, int esperaMs, bool liberaEncerradas);
    void Fecha();
    bool Aberto() const { return m_arquivo.Aberto(); }
    const std::string &Nome() const { return m_nome; }
    const Contagem &UltimaVerificacao() const { return m_contagem; }
    std::size_t Quantidade() const { return m_quantidade; }

    // The next free seal, reserved for the holder; false when there is none.
    bool Sorteia(const std::string &usuario, std::int32_t codigoSistema, const std::string &sistema, Selo &selo);
    // A reserved seal whose code matches made used with the act's data (record number first).
    bool Confirma(const std::string &numero, const std::string &codigo, const std::vector<std::string> &ato);
    // A reserved seal handed back (free again); motivo is kept when given.
    bool Devolve(const std::string &numero, const std::string &usuario, const std::string &motivo = {});
    // Seals added at the end, free. Refuses (raising) a number already in the stock.
    void Acrescenta(const std::vector<std::pair<std::string, std::string>> &selos);

    // Every seal in load order, read under a shared lock.
    std::vector<Selo> Todos();

private:
    struct Registro {
        Selo selo;
        std::uint32_t sequencia = 0;
        int copia = 0;  // the current copy
    };
    struct Cabecalho {
        std::uint64_t quantidade = 0;
        std::uint64_t proxima = 0;
        std::uint32_t sequencia = 0;
        int copia = 0;
    };
    class Guarda;

    // Reopens when the file was replaced, takes in seals added by another process.
    void acompanha(bool exclusiva);
    void leTudo(bool escrita, bool liberaEncerradas);
    void indexa(std::uint64_t de, std::uint64_t ate, std::vector<char> *estados);
    Registro leRegistro(std::uint64_t i);
    Registro decodifica(std::uint64_t i, const unsigned char *bytes);
    void gravaRegistro(std::uint64_t i, const Registro &atual, const Selo &novo);
    Cabecalho leCabecalho();
    void gravaCabecalho(const Cabecalho &atual, std::uint64_t quantidade, std::uint64_t proxima);
    std::uint64_t procura(const std::string &numero) const;
    bool decodificaCopia(const unsigned char *bytes, Selo &selo, std::uint32_t &sequencia);
    void codificaCopia(const Selo &selo, std::uint32_t sequencia, unsigned char *bytes);
    void liberaEncerradasAlgumas();
    void devolve(std::uint64_t i, const Registro &r, const Selo &novo);

    Arquivo m_arquivo;
    Arquivo m_anexo;
    bool m_anexoEscrita = false;
    std::string m_nome;
    int m_esperaMs = kEsperaTravaPadraoMs;
    bool m_escrita = false;
    std::uint64_t m_quantidade = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_indice;  // number key, record, sorted
    std::set<std::uint64_t> m_reservas;                             // reserved records seen
    std::uint64_t m_vezReserva = 0;                                 // where the next look starts
    Contagem m_contagem;
};

// The key of a seal number (9 upper-case letters or digits) in the index.
std::uint64_t ChaveNumero(const std::string &numero);

}  // namespace nerix
