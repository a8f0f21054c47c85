/*
 * Keeps the seal stock as a file of fixed-size records that each change rewrites in place, with
 * long texts in a "<stock>.textos" attachment. After a preamble, the file holds a header with a
 * count and a pointer to the first free seal, stored twice. Each record also holds two copies of
 * its seal. Every copy carries a CRC and a sequence number. A write always goes to the older copy,
 * so a crash mid-write leaves the newer copy readable. The object keeps a sorted index from number
 * to record and a set of reserved records. Each operation takes the file lock through Guarda and
 * calls acompanha before reading, to follow growth or replacement by other processes.
 */
#include "EstoqueFixo.h"

#include "Processo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Sistema.h"

namespace nerix {

namespace {

constexpr char kAssinatura[8] = {'N', 'E', 'R', 'I', 'X', 'E', 'S', 'T'};
constexpr char kAssinaturaCabecalho[8] = {'N', 'E', 'R', 'I', 'X', 'C', 'A', 'B'};
constexpr std::uint32_t kVersao = 1;
constexpr std::uint32_t kMarcaAnexo = 0x5854584E;  // "NXTX"
// The preamble fills the first 256 bytes, and the two header copies follow it.
constexpr std::uint64_t kCabecalhoA = 256;
// Within a copy, bytes 0 to 23 hold the CRC, sequence, number, code, state, field count and flags;
// the field texts start at byte 24.
constexpr std::size_t kInicioTextos = 24;
constexpr std::size_t kEspacoTextos = kTamanhoCopia - kInicioTextos;
constexpr std::uint8_t kTextosNoAnexo = 1;
// A draw moves the persistent pointer only when it passed this many records, so most draws
// write one record; the next draw's walk from the pointer stays as short.
constexpr std::uint64_t kPassoPonteiro = 8;

constexpr auto kTabelaCrc = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}();

// The table-driven CRC-32, starting from all ones with a final inversion. Every copy and
// attachment text is checked with it.
std::uint32_t crc32(const unsigned char *p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = kTabelaCrc[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Integers are stored little-endian, byte by byte, so the layout does not depend on the machine's
// byte order.
void poe32(unsigned char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void poe64(unsigned char *p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t pega32(const unsigned char *p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
std::uint64_t pega64(const unsigned char *p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// A copy that is all zero has never been written, so indexa does not count it as torn.
bool zerada(const unsigned char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Of two valid copies, the one written later (sequences compared across a wrap).
bool maisNova(std::uint32_t a, std::uint32_t b)
{
    // Compares through the signed difference, so a sequence that wrapped still counts as newer.
    // For a=1 and b=0xFFFFFFFF, a-b is 2, so a is newer.
    return std::int32_t(a - b) > 0;
}

bool estadoValido(char e)
{
    return e == 'L' || e == 'R' || e == 'U' || e == 'D';
}

// Record i starts at kInicioRegistros plus i times kTamanhoRegistro bytes.
std::uint64_t posicaoRegistro(std::uint64_t i)
{
    return kInicioRegistros + i * kTamanhoRegistro;
}

// Bytes 0 to 7 hold the signature, 8 to 11 the version and 12 to 15 the record size, followed by a
// readable note and zeros.
void preambulo(unsigned char *p)
{
    std::memset(p, 0, kCabecalhoA);
    std::memcpy(p, kAssinatura, 8);
    poe32(p + 8, kVersao);
    poe32(p + 12, std::uint32_t(kTamanhoRegistro));
    static const char nota[] = "\nestoque de selos NerixGeral: use nerix-estoque, nunca um editor de texto\n";
    std::memcpy(p + 16, nota, sizeof nota - 1);
}

// Bytes 0 to 3 hold the CRC over the rest of the copy, 4 to 7 the sequence, 8 to 15 the header
// signature, 16 to 23 the count and 24 to 31 the pointer. The CRC is computed last, over the
// finished bytes.
void cabecalho(unsigned char *p, std::uint32_t sequencia, std::uint64_t quantidade, std::uint64_t proxima)
{
    std::memset(p, 0, kTamanhoCopia);
    poe32(p + 4, sequencia);
    std::memcpy(p + 8, kAssinaturaCabecalho, 8);
    poe64(p + 16, quantidade);
    poe64(p + 24, proxima);
    poe32(p, crc32(p + 4, kTamanhoCopia - 4));
}

std::string textoDe(const char *p, std::size_t n)
{
    return std::string(p, n);
}

}  // namespace

// Reads the number as base 36, with digits for 0 to 9 and A to Z for 10 to 35. "000000010" gives
// 36. Nine characters stay below 36^9, so the key fits in 64 bits and distinct valid numbers get
// distinct keys.
std::uint64_t ChaveNumero(const std::string &numero)
{
    std::uint64_t chave = 0;
    for (const char c : numero)
        chave = chave * 36 + std::uint64_t(c >= 'A' ? c - 'A' + 10 : c - '0');
    return chave;
}

// The stock's lock for the length of one operation.
class EstoqueFixo::Guarda {
public:
    // Takes the lock on the stock file itself, for exclusive or shared use, and waits at most
    // m_esperaMs.
    Guarda(EstoqueFixo &e, bool exclusiva) : m_e(e)
    {
        if (!m_e.m_arquivo.Trava(exclusiva, m_e.m_esperaMs))
            throw ErroEstoque("o estoque " + m_e.m_nome + " continua travado por outro processo após " +
                              std::to_string(m_e.m_esperaMs / 1000) + " s; desistido");
    }
    // Unlocks only if the file is still open. After a Fecha or a reopen by acompanha, the lock
    // then held is the one released here.
    ~Guarda()
    {
        if (m_e.m_arquivo.Aberto())
            m_e.m_arquivo.Destrava();
    }
    Guarda(const Guarda &) = delete;
    Guarda &operator=(const Guarda &) = delete;

private:
    EstoqueFixo &m_e;
};

// True only when the file opens and its first 8 bytes are the signature. A missing or short file
// gives false.
bool EstoqueFixo::EhFormaFixa(const std::string &arquivo)
{
    Arquivo a;
    if (!a.Abre(arquivo, false))
        return false;
    char inicio[8];
    return a.Le(inicio, 8, 0) == 8 && std::memcmp(inicio, kAssinatura, 8) == 0;
}

// Every seal starts free, with no data.
void EstoqueFixo::Cria(const std::string &arquivo, const std::vector<std::pair<std::string, std::string>> &selos,
                       const std::string &modelo)
{
    std::vector<Selo> todos;
    todos.reserve(selos.size());
    for (const auto &[numero, codigo] : selos)
        todos.push_back(Selo{numero, codigo, 'L', {}});
    CriaDe(arquivo, todos, modelo);
}

// Builds the whole stock in "<stock>.novo" and renames it into place at the end, so a failure
// never leaves a half-built stock under the real name. The catch removes both temporary files.
void EstoqueFixo::CriaDe(const std::string &arquivo, const std::vector<Selo> &selos, const std::string &modelo)
{
    const std::string novo = arquivo + ".novo";
    ::unlink(novo.c_str());
    const int fd = ::open(novo.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ErroEstoque("não foi possível criar " + novo + ": " + TextoErro(errno));
    // With a model, the new file takes that file's permissions, owner and group where allowed.
    if (!modelo.empty())
        CopiaPermissoes(fd, modelo);
    Arquivo a;
    ::close(fd);
    if (!a.Abre(novo, true))
        throw ErroEstoque("não foi possível abrir " + novo + ": " + TextoErro(errno));
    try {
        // The records are written through an object of this class so that long texts go to the
        // new stock's own attachment file.
        EstoqueFixo e;
        // m_nome is the temporary name, so long texts go to "<stock>.novo.textos". That file is
        // renamed along with the stock below.
        e.m_nome = novo;
        e.m_escrita = true;
        std::vector<unsigned char> bloco(kInicioRegistros, 0);
        preambulo(bloco.data());
        a.Grava(bloco.data(), bloco.size(), 0);
        constexpr std::size_t kPorBloco = 2048;
        bloco.assign(kPorBloco * kTamanhoRegistro, 0);
        // The pointer starts at the count, meaning no free seal, and drops to the first 'L' or 'D'
        // in the list.
        std::uint64_t proxima = selos.size();
        for (std::size_t i = 0; i < selos.size(); i += kPorBloco) {
            const std::size_t n = std::min(kPorBloco, selos.size() - i);
            std::fill(bloco.begin(), bloco.end(), 0);
            for (std::size_t k = 0; k < n; ++k) {
                // Only the first copy is filled, with sequence 1. The second copy stays zero,
                // which indexa treats as empty rather than torn.
                e.codificaCopia(selos[i + k], 1, bloco.data() + k * kTamanhoRegistro);
                if (proxima == selos.size() && (selos[i + k].estado == 'L' || selos[i + k].estado == 'D'))
                    proxima = i + k;
            }
            a.Grava(bloco.data(), n * kTamanhoRegistro, posicaoRegistro(i));
        }
        // Both copies of the header alike, so that either one torn later leaves the other.
        bloco.assign(2 * kTamanhoCopia, 0);
        // Both header copies carry sequence 1 and the same values, so either one alone is enough
        // to read the stock.
        cabecalho(bloco.data(), 1, selos.size(), proxima);
        cabecalho(bloco.data() + kTamanhoCopia, 1, selos.size(), proxima);
        a.Grava(bloco.data(), bloco.size(), kCabecalhoA);
        // The attachment is flushed and moved into place before the stock, so a stock that points
        // at long texts never appears without them.
        if (e.m_anexo.Aberto()) {
            e.m_anexo.Sincroniza();
            const std::string anexo = arquivo + ".textos";
            if (!Renomeia(novo + ".textos", anexo))
                throw ErroEstoque("não foi possível substituir " + anexo + ": " + TextoErro(errno));
        }
        a.Sincroniza();
        if (!Renomeia(novo, arquivo))
            throw ErroEstoque("não foi possível substituir " + arquivo + ": " + TextoErro(errno));
        // The folder is flushed as well, so that the rename itself survives a crash.
        SincronizaPasta(arquivo);
    } catch (...) {
        ::unlink(novo.c_str());
        ::unlink((novo + ".textos").c_str());
        throw;
    }
}

// Closes any file already open, then opens and reads the stock whole under the lock. Any failure
// during the read closes everything again, so a failed Abre leaves the object closed.
void EstoqueFixo::Abre(const std::string &arquivo, bool escrita, int esperaMs, bool liberaEncerradas)
{
    Fecha();
    m_nome = arquivo;
    m_esperaMs = esperaMs;
    m_escrita = escrita;
    if (!m_arquivo.Abre(arquivo, escrita)) {
        const int e = errno;
        throw ErroEstoque(e == ENOENT ? "o estoque " + arquivo + " não existe"
                                      : "não foi possível abrir " + arquivo + ": " + TextoErro(e));
    }
    try {
        Guarda guarda(*this, escrita);
        leTudo(escrita, liberaEncerradas);
    } catch (...) {
        Fecha();
        throw;
    }
}

// Clears the index, the reservations and the count together, so no stale state survives a reopen.
void EstoqueFixo::Fecha()
{
    m_arquivo.Fecha();
    m_anexo.Fecha();
    m_anexoEscrita = false;
    m_indice.clear();
    m_reservas.clear();
    m_quantidade = 0;
}

// Must run with the lock held. It checks the preamble, indexes every record, and in write mode
// repairs torn copies and resets the pointer.
void EstoqueFixo::leTudo(bool escrita, bool liberaEncerradas)
{
    unsigned char inicio[kCabecalhoA];
    if (m_arquivo.Le(inicio, sizeof inicio, 0) != sizeof inicio || std::memcmp(inicio, kAssinatura, 8) != 0)
        throw ErroEstoque("o estoque " + m_nome + " não está na forma de registros fixos");
    // The version and record size must match exactly. Any other layout is refused instead of being
    // read with the wrong offsets.
    if (pega32(inicio + 8) != kVersao || pega32(inicio + 12) != kTamanhoRegistro)
        throw ErroEstoque("o estoque " + m_nome + " é de uma versão desconhecida");
    m_indice.clear();
    m_reservas.clear();
    m_contagem = Contagem();
    const Cabecalho cab = leCabecalho();
    std::vector<char> estados;
    m_quantidade = 0;
    // m_quantidade is set only after indexing succeeds, so a damaged stock leaves the count at
    // zero.
    indexa(0, cab.quantidade, &estados);
    m_quantidade = cab.quantidade;

    if (!escrita)
        return;
    // Torn copies are rewritten from the good one, so that the record keeps two readable copies.
    bool mudou = false;
    std::vector<unsigned char> bytes(kTamanhoRegistro);
    // estados marks 'T' for a record whose other copy is neither valid nor zero.
    for (std::uint64_t i = 0; i < m_quantidade; ++i) {
        if (estados[i] != 'T')
            continue;
        m_arquivo.Le(bytes.data(), kTamanhoRegistro, posicaoRegistro(i));
        const Registro r = decodifica(i, bytes.data());
        // The good copy's bytes are written over the torn slot. Both copies then hold the same
        // bytes, including the same sequence.
        m_arquivo.Grava(bytes.data() + r.copia * kTamanhoCopia, kTamanhoCopia,
                        posicaoRegistro(i) + std::uint64_t(1 - r.copia) * kTamanhoCopia);
        estados[i] = r.selo.estado;
        ++m_contagem.reparados;
        mudou = true;
    }
    if (mudou)
        m_arquivo.Sincroniza();
    // Only reservations made on this workstation whose process has ended are handed back. The
    // reservation's fields 4, 5 and 6 hold the workstation, the process id and its start time.
    if (liberaEncerradas) {
        const std::string estacao = NomeEstacao();
        // The loop iterates over a copy, because m_reservas is changed inside it.
        for (const std::uint64_t i : std::vector<std::uint64_t>(m_reservas.begin(), m_reservas.end())) {
            const Registro r = leRegistro(i);
            const auto &d = r.selo.dados;
            if (r.selo.estado == 'R' && d.size() >= 7 && d[4] == estacao &&
                ProcessoEncerrado(std::atoll(d[5].c_str()), std::strtoull(d[6].c_str(), nullptr, 10))) {
                devolve(i, r, Selo{r.selo.numero, r.selo.codigo, 'D',
                                   {d[0], HoraAtual(), "liberado: processo " + d[5] + " encerrado em " + estacao}});
                m_reservas.erase(i);
                estados[i] = 'D';
                ++m_contagem.liberados;
            }
        }
    }
    // The pointer made exact: the first free seal.
    std::uint64_t proxima = m_quantidade;
    // Tracks the hand-backs and repairs above, so the pointer is exact even when the stored one
    // lagged.
    for (std::uint64_t i = 0; i < m_quantidade; ++i)
        if (estados[i] == 'L' || estados[i] == 'D') {
            proxima = i;
            break;
        }
    const Cabecalho atual = leCabecalho();
    // The header is written only when the pointer differs, so opening a stock that is already in
    // order does not write.
    if (atual.proxima != proxima) {
        gravaCabecalho(atual, atual.quantidade, proxima);
        m_arquivo.Sincroniza();
    }
}

// Reads records [de, ate) in large blocks, checks them and adds their numbers to the index; a
// number found twice refuses the stock. estados gets each record's state ('T' when a copy is torn).
void EstoqueFixo::indexa(std::uint64_t de, std::uint64_t ate, std::vector<char> *estados)
{
    // Records are read in blocks of 2048. A file shorter than the count in the header is refused.
    constexpr std::uint64_t kPorBloco = 2048;
    std::vector<unsigned char> bloco(kPorBloco * kTamanhoRegistro);
    const std::size_t antes = m_indice.size();
    m_indice.reserve(antes + (ate - de));
    // The states vector is sized to ate, so it can be indexed by record number. Callers pass it
    // only when de is 0.
    if (estados)
        estados->resize(ate);
    for (std::uint64_t i = de; i < ate; i += kPorBloco) {
        const std::uint64_t n = std::min(kPorBloco, ate - i);
        if (m_arquivo.Le(bloco.data(), n * kTamanhoRegistro, posicaoRegistro(i)) != n * kTamanhoRegistro)
            throw ErroEstoque("estoque danificado: " + m_nome + " termina antes do selo " + std::to_string(i + 1));
        for (std::uint64_t k = 0; k < n; ++k) {
            const unsigned char *bytes = bloco.data() + k * kTamanhoRegistro;
            const Registro r = decodifica(i + k, bytes);
            char estado = r.selo.estado;
            switch (estado) {
            case 'L': ++m_contagem.livre; break;
            case 'R': ++m_contagem.reservado; m_reservas.insert(i + k); break;
            case 'U': ++m_contagem.usado; break;
            case 'D': ++m_contagem.devolvido; break;
            }
            // A copy that is neither valid nor empty was torn by a crash.
            const unsigned char *outra = bytes + (1 - r.copia) * kTamanhoCopia;
            Selo lixo;
            std::uint32_t seq = 0;
            // A copy that is not zero and fails to decode means a write was torn, even when the
            // copy chosen is valid.
            if (!zerada(outra, kTamanhoCopia) && !decodificaCopia(outra, lixo, seq))
                estado = 'T';
            if (estados)
                (*estados)[i + k] = estado;
            // The index stores the key with the record number as a 32-bit value.
            m_indice.emplace_back(ChaveNumero(r.selo.numero), std::uint32_t(i + k));
        }
    }
    // After sorting, equal keys are neighbours, so one pass finds any duplicate among old and new
    // records. The error names both record numbers, counted from 1.
    std::sort(m_indice.begin(), m_indice.end());
    for (std::size_t k = 1; k < m_indice.size(); ++k)
        if (m_indice[k].first == m_indice[k - 1].first) {
            const Registro r = leRegistro(m_indice[k].second);
            throw ErroEstoque("estoque danificado: o selo " + r.selo.numero + " está duas vezes em " + m_nome +
                              " (registros " + std::to_string(m_indice[k - 1].second + 1) + " e " +
                              std::to_string(m_indice[k].second + 1) + ")");
        }
}

// Keeps the object in step with the file before each operation and must run under Guarda. A
// replaced file is reopened and read whole. A higher count indexes only the new records, and a
// lower count is refused.
void EstoqueFixo::acompanha(bool exclusiva)
{
    // AindaEm checks whether the open file is still the one at m_nome. After a rename by the tool,
    // it is not.
    if (!m_arquivo.AindaEm(m_nome)) {
        // Replaced (converted or rebuilt by the tool): the new file is locked and read whole. The
        // caller's guard releases this lock at its end.
        const std::string nome = m_nome;
        Fecha();
        m_nome = nome;
        if (!m_arquivo.Abre(m_nome, m_escrita))
            throw ErroEstoque("não foi possível abrir " + m_nome + ": " + TextoErro(errno));
        if (!m_arquivo.Trava(exclusiva, m_esperaMs))
            throw ErroEstoque("o estoque " + m_nome + " continua travado por outro processo; desistido");
        leTudo(m_escrita, false);
        return;
    }
    const Cabecalho cab = leCabecalho();
    // A higher count means another process appended seals, so only records m_quantidade to count-1
    // are read.
    if (cab.quantidade > m_quantidade) {
        indexa(m_quantidade, cab.quantidade, nullptr);
        m_quantidade = cab.quantidade;
    } else if (cab.quantidade < m_quantidade) {
        throw ErroEstoque("estoque danificado: " + m_nome + " perdeu selos");
    }
}

// Reads both header copies and returns the newer valid one. copia records which slot it came from,
// so the next write goes to the other slot.
EstoqueFixo::Cabecalho EstoqueFixo::leCabecalho()
{
    unsigned char bytes[2 * kTamanhoCopia];
    if (m_arquivo.Le(bytes, sizeof bytes, kCabecalhoA) != sizeof bytes)
        throw ErroEstoque("estoque danificado: " + m_nome + " sem cabeçalho");
    Cabecalho c[2];
    bool valido[2];
    for (int k = 0; k < 2; ++k) {
        const unsigned char *p = bytes + k * kTamanhoCopia;
        valido[k] = std::memcmp(p + 8, kAssinaturaCabecalho, 8) == 0 && pega32(p) == crc32(p + 4, kTamanhoCopia - 4);
        c[k].sequencia = pega32(p + 4);
        c[k].quantidade = pega64(p + 16);
        c[k].proxima = pega64(p + 24);
        c[k].copia = k;
    }
    if (!valido[0] && !valido[1])
        throw ErroEstoque("estoque danificado: " + m_nome + " com o cabeçalho ilegível");
    // If only one copy is valid, it is used; if both are, the higher sequence wins.
    const int atual = !valido[1] ? 0 : !valido[0] ? 1 : maisNova(c[1].sequencia, c[0].sequencia) ? 1 : 0;
    // The pointer may equal the count, meaning no free seal, but never exceed it.
    if (c[atual].proxima > c[atual].quantidade)
        throw ErroEstoque("estoque danificado: " + m_nome + " com o cabeçalho incoerente");
    return c[atual];
}

// Writes to the slot that is not current, with sequence+1. If the write tears, the current copy
// still stands, and once the write completes the new copy wins.
void EstoqueFixo::gravaCabecalho(const Cabecalho &atual, std::uint64_t quantidade, std::uint64_t proxima)
{
    unsigned char bytes[kTamanhoCopia];
    cabecalho(bytes, atual.sequencia + 1, quantidade, proxima);
    m_arquivo.Grava(bytes, sizeof bytes, kCabecalhoA + std::uint64_t(1 - atual.copia) * kTamanhoCopia);
}

// Returns false for a copy that fails its CRC or holds an invalid number, code or state. A failing
// attachment text raises an error instead, because the CRC showed the record itself is intact.
bool EstoqueFixo::decodificaCopia(const unsigned char *p, Selo &selo, std::uint32_t &sequencia)
{
    if (pega32(p) != crc32(p + 4, kTamanhoCopia - 4))
        return false;
    sequencia = pega32(p + 4);
    selo.numero = textoDe(reinterpret_cast<const char *>(p + 8), kTamanhoNumero);
    selo.codigo = textoDe(reinterpret_cast<const char *>(p + 17), kTamanhoCodigo);
    selo.estado = char(p[20]);
    if (!NumeroValido(selo.numero) || !CodigoValido(selo.codigo) || !estadoValido(selo.estado))
        return false;
    const std::size_t campos = p[21];
    selo.dados.clear();
    selo.dados.reserve(campos);
    // With the attachment flag set, the texts area holds an 8-byte offset, a 4-byte length and a
    // 4-byte CRC of the texts in the attachment.
    if (p[22] & kTextosNoAnexo) {
        const std::uint64_t onde = pega64(p + kInicioTextos);
        const std::uint32_t tamanho = pega32(p + kInicioTextos + 8);
        const std::uint32_t crc = pega32(p + kInicioTextos + 12);
        const std::string anexo = m_nome + ".textos";
        if (!m_anexo.Aberto() && !m_anexo.Abre(anexo, false))
            throw ErroEstoque("não foi possível abrir " + anexo + ": " + TextoErro(errno));
        std::vector<unsigned char> t(tamanho);
        if (m_anexo.Le(t.data(), tamanho, onde) != tamanho || crc32(t.data(), tamanho) != crc)
            throw ErroEstoque("estoque danificado: os textos do selo " + selo.numero + " em " + anexo +
                              " estão ilegíveis");
        std::size_t k = 0;
        for (std::size_t c = 0; c < campos; ++c) {
            if (k + 2 > t.size())
                return false;
            // In the attachment, each field has a 2-byte little-endian length, so one field holds
            // up to 65535 bytes.
            const std::size_t n = t[k] | (std::size_t(t[k + 1]) << 8);
            k += 2;
            if (k + n > t.size())
                return false;
            selo.dados.push_back(textoDe(reinterpret_cast<const char *>(t.data() + k), n));
            k += n;
        }
        return true;
    }
    // Inline, each field has a 1-byte length followed by its bytes. A length that runs past the
    // copy makes the copy invalid.
    std::size_t k = kInicioTextos;
    for (std::size_t c = 0; c < campos; ++c) {
        if (k + 1 > kTamanhoCopia)
            return false;
        const std::size_t n = p[k++];
        if (k + n > kTamanhoCopia)
            return false;
        selo.dados.push_back(textoDe(reinterpret_cast<const char *>(p + k), n));
        k += n;
    }
    return true;
}

// Encodes one copy into p. The caller picks the slot and the sequence. More than 255 fields is
// refused, since the count is stored in one byte.
void EstoqueFixo::codificaCopia(const Selo &selo, std::uint32_t sequencia, unsigned char *p)
{
    if (!NumeroValido(selo.numero) || !CodigoValido(selo.codigo) || !estadoValido(selo.estado) || selo.dados.size() > 255)
        throw ErroEstoque("selo inválido: " + selo.numero);
    std::memset(p, 0, kTamanhoCopia);
    poe32(p + 4, sequencia);
    std::memcpy(p + 8, selo.numero.data(), kTamanhoNumero);
    std::memcpy(p + 17, selo.codigo.data(), kTamanhoCodigo);
    p[20] = static_cast<unsigned char>(selo.estado);
    p[21] = static_cast<unsigned char>(selo.dados.size());
    std::size_t total = 0;
    bool cabe = true;
    for (const std::string &d : selo.dados) {
        total += 1 + d.size();
        cabe = cabe && d.size() <= 255;
    }
    // The texts stay inline only if every field is at most 255 bytes and all fields fit, each
    // length byte counted. For example, two 10-byte fields need 22 bytes.
    if (cabe && total <= kEspacoTextos) {
        std::size_t k = kInicioTextos;
        for (const std::string &d : selo.dados) {
            p[k++] = static_cast<unsigned char>(d.size());
            std::memcpy(p + k, d.data(), d.size());
            k += d.size();
        }
    } else {
        // Too long for the record: the texts go to the attachment file first, synced, so the
        // record never points at texts that are not on the disk.
        std::vector<unsigned char> t;
        for (const std::string &d : selo.dados) {
            // Longer fields are cut to 65535 bytes to fit the 2-byte length.
            const std::size_t n = std::min<std::size_t>(d.size(), 65535);
            t.push_back(static_cast<unsigned char>(n));
            t.push_back(static_cast<unsigned char>(n >> 8));
            t.insert(t.end(), d.begin(), d.begin() + std::ptrdiff_t(n));
        }
        const std::string anexo = m_nome + ".textos";
        // The attachment is opened for writing on first use, created with the stock's permissions
        // if it is missing.
        if (!m_anexoEscrita) {
            m_anexo.AbreOuCriaComoModelo(anexo, m_nome);
            m_anexoEscrita = true;
        }
        unsigned char cab[12];
        poe32(cab, kMarcaAnexo);
        poe32(cab + 4, std::uint32_t(t.size()));
        poe32(cab + 8, crc32(t.data(), t.size()));
        // Each entry is appended at the current end of the file, so earlier entries, still named
        // by older copies, are never overwritten.
        const std::uint64_t onde = m_anexo.Tamanho();
        std::vector<unsigned char> tudo(cab, cab + sizeof cab);
        tudo.insert(tudo.end(), t.begin(), t.end());
        m_anexo.Grava(tudo.data(), tudo.size(), onde);
        m_anexo.Sincroniza();
        p[22] = kTextosNoAnexo;
        // The offset points past the 12-byte entry header, straight at the texts.
        poe64(p + kInicioTextos, onde + sizeof cab);
        poe32(p + kInicioTextos + 8, std::uint32_t(t.size()));
        poe32(p + kInicioTextos + 12, crc32(t.data(), t.size()));
    }
    // The CRC covers everything after it, so it is computed after all other bytes are set.
    poe32(p, crc32(p + 4, kTamanhoCopia - 4));
}

// Decodes both copies of a record. A record with neither copy valid raises an error naming it from
// 1.
EstoqueFixo::Registro EstoqueFixo::decodifica(std::uint64_t i, const unsigned char *bytes)
{
    Registro c[2];
    bool valido[2];
    for (int k = 0; k < 2; ++k) {
        valido[k] = decodificaCopia(bytes + k * kTamanhoCopia, c[k].selo, c[k].sequencia);
        c[k].copia = k;
    }
    if (!valido[0] && !valido[1])
        throw ErroEstoque("estoque danificado: o registro " + std::to_string(i + 1) + " de " + m_nome +
                          " está ilegível");
    const int atual = !valido[1] ? 0 : !valido[0] ? 1 : maisNova(c[1].sequencia, c[0].sequencia) ? 1 : 0;
    return std::move(c[atual]);
}

// A short read means the file ends before record i.
EstoqueFixo::Registro EstoqueFixo::leRegistro(std::uint64_t i)
{
    unsigned char bytes[kTamanhoRegistro];
    if (m_arquivo.Le(bytes, sizeof bytes, posicaoRegistro(i)) != sizeof bytes)
        throw ErroEstoque("estoque danificado: " + m_nome + " termina antes do selo " + std::to_string(i + 1));
    return decodifica(i, bytes);
}

// atual must be the record as last read. The new copy goes to its other slot with the next
// sequence, so it becomes current only once fully written.
void EstoqueFixo::gravaRegistro(std::uint64_t i, const Registro &atual, const Selo &novo)
{
    unsigned char bytes[kTamanhoCopia];
    codificaCopia(novo, atual.sequencia + 1, bytes);
    m_arquivo.Grava(bytes, sizeof bytes, posicaoRegistro(i) + std::uint64_t(1 - atual.copia) * kTamanhoCopia);
}

// Binary search in the sorted index. Not found, or an invalid number, returns m_quantidade, which
// every caller compares against.
std::uint64_t EstoqueFixo::procura(const std::string &numero) const
{
    if (!NumeroValido(numero))
        return m_quantidade;
    const std::uint64_t chave = ChaveNumero(numero);
    const auto it = std::lower_bound(m_indice.begin(), m_indice.end(), std::make_pair(chave, std::uint32_t(0)));
    return it != m_indice.end() && it->first == chave ? it->second : m_quantidade;
}

// A seal made free again below the pointer: the pointer goes down first, on the disk, so that a
// crash between the two writes never leaves a free seal that draws skip.
void EstoqueFixo::devolve(std::uint64_t i, const Registro &r, const Selo &novo)
{
    // The pointer is lowered only when i is below it. Otherwise draws will still reach i.
    const Cabecalho cab = leCabecalho();
    if (i < cab.proxima) {
        gravaCabecalho(cab, cab.quantidade, i);
        m_arquivo.Sincroniza();
    }
    gravaRegistro(i, r, novo);
    m_arquivo.Sincroniza();
}

// A few of the reservations seen are looked at on each draw; one whose holder has ended on this
// workstation is handed back. The cost per draw stays fixed however many there are.
void EstoqueFixo::liberaEncerradasAlgumas()
{
    // Looks at up to 4 reservations per call, resuming at m_vezReserva and wrapping at the end.
    // Over many draws, every reservation gets its turn.
    if (m_reservas.empty())
        return;
    // The workstation name is read once per process.
    static const std::string estacao = NomeEstacao();
    // A record that is no longer 'R', for example confirmed by another process, is simply dropped
    // from the set.
    auto it = m_reservas.lower_bound(m_vezReserva);
    for (int n = 0; n < 4 && !m_reservas.empty(); ++n) {
        if (it == m_reservas.end())
            it = m_reservas.begin();
        const std::uint64_t i = *it;
        const Registro r = leRegistro(i);
        const auto &d = r.selo.dados;
        if (r.selo.estado != 'R') {
            it = m_reservas.erase(it);
            continue;
        }
        if (d.size() >= 7 && d[4] == estacao &&
            ProcessoEncerrado(std::atoll(d[5].c_str()), std::strtoull(d[6].c_str(), nullptr, 10))) {
            devolve(i, r, Selo{r.selo.numero, r.selo.codigo, 'D',
                               {d[0], HoraAtual(), "liberado: processo " + d[5] + " encerrado em " + estacao}});
            it = m_reservas.erase(it);
            continue;
        }
        ++it;
    }
    // The next call resumes at the record where this one stopped, or from the start.
    m_vezReserva = it == m_reservas.end() ? 0 : *it;
}

// Under the exclusive lock, Sorteia reserves the first free or handed-back seal at or after the
// stored pointer. It returns false when there is none.
bool EstoqueFixo::Sorteia(const std::string &usuario, std::int32_t codigoSistema, const std::string &sistema,
                          Selo &selo)
{
    Guarda guarda(*this, true);
    acompanha(true);
    liberaEncerradasAlgumas();
    const Cabecalho cab = leCabecalho();
    // The walk starts at the stored pointer, which may lag behind. Reserved seals passed on the
    // way are noted, so liberaEncerradasAlgumas can check them later.
    std::uint64_t i = cab.proxima;
    Registro r;
    for (; i < m_quantidade; ++i) {
        r = leRegistro(i);
        if (r.selo.estado == 'L' || r.selo.estado == 'D')
            break;
        if (r.selo.estado == 'R')
            m_reservas.insert(i);
    }
    // With no free seal, the pointer is moved to the end, so the next draw does not walk again.
    if (i >= m_quantidade) {
        if (cab.proxima != m_quantidade) {
            gravaCabecalho(cab, cab.quantidade, m_quantidade);
            m_arquivo.Sincroniza();
        }
        return false;
    }
    static const std::string estacao = NomeEstacao();
    const std::int64_t pid = ProcessoAtual();
    const std::uint64_t inicio = InicioProcessoAtual();
    // The reservation data are user, system code, system name, time, workstation, process id and
    // process start. Confirma and the release of ended processes rely on this order.
    selo = Selo{r.selo.numero, r.selo.codigo, 'R',
                {usuario, std::to_string(codigoSistema), sistema, HoraAtual(), estacao, std::to_string(pid),
                 std::to_string(inicio)}};
    // With the pointer at 100, a seal drawn at 105 leaves the header untouched. One drawn at 108
    // moves the pointer to 108.
    gravaRegistro(i, r, selo);
    // The pointer may name the seal just drawn (a draw skips it); so it is right whichever of the
    // two writes reaches the disk first.
    if (i - cab.proxima >= kPassoPonteiro)
        gravaCabecalho(cab, cab.quantidade, i);
    // One flush covers the record and, when written, the header.
    m_arquivo.Sincroniza();
    m_reservas.insert(i);
    return true;
}

// Confirma only accepts a seal that is still reserved and whose code matches. Otherwise it returns
// false and changes nothing.
bool EstoqueFixo::Confirma(const std::string &numero, const std::string &codigo, const std::vector<std::string> &ato)
{
    Guarda guarda(*this, true);
    acompanha(true);
    const std::uint64_t i = procura(numero);
    if (i >= m_quantidade)
        return false;
    const Registro r = leRegistro(i);
    if (r.selo.estado != 'R' || r.selo.codigo != codigo)
        return false;
    // The used record keeps the reservation's first 4 fields, then the act's fields, then
    // workstation, process id and start. Missing fields are filled with empty strings.
    Selo novo{r.selo.numero, r.selo.codigo, 'U', {}};
    const auto &d = r.selo.dados;
    for (std::size_t k = 0; k < 4; ++k)
        novo.dados.push_back(k < d.size() ? d[k] : std::string());
    novo.dados.insert(novo.dados.end(), ato.begin(), ato.end());
    for (std::size_t k = 4; k < 7; ++k)
        novo.dados.push_back(k < d.size() ? d[k] : std::string());
    gravaRegistro(i, r, novo);
    m_arquivo.Sincroniza();
    m_reservas.erase(i);
    return true;
}

// Only a reserved seal can be handed back. It becomes 'D' with the user and time, plus the reason
// when one is given.
bool EstoqueFixo::Devolve(const std::string &numero, const std::string &usuario, const std::string &motivo)
{
    Guarda guarda(*this, true);
    acompanha(true);
    const std::uint64_t i = procura(numero);
    if (i >= m_quantidade)
        return false;
    const Registro r = leRegistro(i);
    if (r.selo.estado != 'R')
        return false;
    Selo novo{r.selo.numero, r.selo.codigo, 'D', {usuario, HoraAtual()}};
    if (!motivo.empty())
        novo.dados.push_back(motivo);
    devolve(i, r, novo);
    m_reservas.erase(i);
    return true;
}

void EstoqueFixo::Acrescenta(const std::vector<std::pair<std::string, std::string>> &selos)
{
    Guarda guarda(*this, true);
    acompanha(true);
    for (const auto &[numero, codigo] : selos)
        if (procura(numero) < m_quantidade)
            throw ErroEstoque("o selo " + numero + " já está no estoque");
    // Every new number has been checked against the index, so a seal already in the stock stops
    // the call before anything is written.
    constexpr std::size_t kPorBloco = 2048;
    std::vector<unsigned char> bloco(kPorBloco * kTamanhoRegistro);
    for (std::size_t i = 0; i < selos.size(); i += kPorBloco) {
        const std::size_t n = std::min(kPorBloco, selos.size() - i);
        std::fill(bloco.begin(), bloco.end(), 0);
        for (std::size_t k = 0; k < n; ++k)
            codificaCopia(Selo{selos[i + k].first, selos[i + k].second, 'L', {}}, 1, bloco.data() + k * kTamanhoRegistro);
        // The new records go right after the last counted one, beyond the count the header still
        // holds.
        m_arquivo.Grava(bloco.data(), n * kTamanhoRegistro, posicaoRegistro(m_quantidade + i));
    }
    // The seals are on the disk before the count that makes them part of the stock.
    m_arquivo.Sincroniza();
    // The header is read again, so the new count is written to its older slot.
    const Cabecalho cab = leCabecalho();
    gravaCabecalho(cab, cab.quantidade + selos.size(), cab.proxima);
    m_arquivo.Sincroniza();
    // The new records are indexed from the file, and only then is the count in memory raised.
    indexa(m_quantidade, m_quantidade + selos.size(), nullptr);
    m_quantidade += selos.size();
}

// Reads every record in blocks under the lock, in file order, taking the newer valid copy of each.
std::vector<Selo> EstoqueFixo::Todos()
{
    Guarda guarda(*this, m_escrita);
    acompanha(m_escrita);
    std::vector<Selo> todos;
    todos.reserve(m_quantidade);
    constexpr std::uint64_t kPorBloco = 2048;
    std::vector<unsigned char> bloco(kPorBloco * kTamanhoRegistro);
    for (std::uint64_t i = 0; i < m_quantidade; i += kPorBloco) {
        const std::uint64_t n = std::min(kPorBloco, m_quantidade - i);
        if (m_arquivo.Le(bloco.data(), n * kTamanhoRegistro, posicaoRegistro(i)) != n * kTamanhoRegistro)
            throw ErroEstoque("estoque danificado: " + m_nome + " termina antes do selo " + std::to_string(i + 1));
        for (std::uint64_t k = 0; k < n; ++k)
            todos.push_back(decodifica(i + k, bloco.data() + k * kTamanhoRegistro).selo);
    }
    return todos;
}

}  // namespace nerix
