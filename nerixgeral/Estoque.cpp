/*
 * Keeps the first, text form of the seal stock: it reads the whole file, checks every line, and
 * lets a caller change lines in memory before the whole text is written back. Estoque holds the
 * text and addresses each seal by the byte offset where its line starts. Primeira and Seguinte
 * walk those offsets; Troca and Acrescenta edit the text in place. AlteraEstoque and LeEstoque
 * wrap this in a lock file beside the stock. A change is written to "<stock>.novo" and renamed
 * over the old file. LeConfiguracao reads the ini that names the stock, and two helpers convert
 * between Windows-1252 and UTF-8.
 */
#include "Estoque.h"

#include "Arquivo.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <unordered_set>

#include "Sistema.h"

namespace nerix {

namespace {

// Upper-case letters and digits, by byte; the stock is checked whole at every change, so this is hot.
constexpr auto kAlfanumerico = [] {
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[std::size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = true;
    return t;
}();

inline bool alfanumerico(char c)
{
    // The cast to unsigned char makes bytes 0x80 to 0xFF index entries 128 to 255, which are all
    // false, so any UTF-8 or other non-ASCII byte fails the check.
    return kAlfanumerico[static_cast<unsigned char>(c)];
}

// The fixed start of a seal line: number, tab, code, tab, state.
inline bool inicioValido(const char *p)
{
    // The caller must make sure kMinimo bytes are readable from p, because offsets 0 to kMinimo-1
    // are read without a bound check. Letters must be upper-case: 'a' is not in the table.
    for (std::size_t i = 0; i < kTamanhoNumero; ++i)
        if (!alfanumerico(p[i]))
            return false;
    if (p[kTamanhoNumero] != '\t')
        return false;
    for (std::size_t i = kTamanhoNumero + 1; i < kTamanhoNumero + 1 + kTamanhoCodigo; ++i)
        if (!alfanumerico(p[i]))
            return false;
    // The state byte is at offset 14: 9 number bytes, a tab, 3 code bytes, a tab.
    const char estado = p[kTamanhoNumero + kTamanhoCodigo + 2];
    return p[kTamanhoNumero + kTamanhoCodigo + 1] == '\t' &&
           (estado == 'L' || estado == 'R' || estado == 'U' || estado == 'D');
}

// Only backslash, tab, LF and CR are escaped, so an encoded value can never split a field or a
// line. For example, a value holding a tab followed by x becomes the four characters backslash, t,
// x.
std::string escapa(std::string_view valor)
{
    std::string saida;
    saida.reserve(valor.size());
    for (const char c : valor) {
        switch (c) {
        case '\\': saida += "\\\\"; break;
        case '\t': saida += "\\t"; break;
        case '\n': saida += "\\n"; break;
        case '\r': saida += "\\r"; break;
        default: saida += c;
        }
    }
    return saida;
}

// Any escaped character other than t, n or r stands for itself, which also decodes the doubled
// backslash. A lone backslash at the very end is kept as it is.
std::string desescapa(std::string_view valor)
{
    std::string saida;
    saida.reserve(valor.size());
    for (std::size_t i = 0; i < valor.size(); ++i) {
        char c = valor[i];
        if (c == '\\' && i + 1 < valor.size()) {
            const char s = valor[++i];
            c = s == 't' ? '\t' : s == 'n' ? '\n' : s == 'r' ? '\r' : s;
        }
        saida += c;
    }
    return saida;
}

// The file lock beside the stock; the stock itself is replaced by rename, so it cannot carry it.
// Created with the stock's permissions, so that a clerk whose umask keeps others out does not
// lock every other clerk out of the stock for good.
class Trava {
public:
    // Trava waits for the lock for at most esperaMs. The error reports the wait in whole seconds,
    // so 10000 ms shows as 10 s. The lock is held until the object is destroyed.
    Trava(const std::string &arquivo, bool exclusiva, int esperaMs)
    {
        m_arquivo.AbreOuCriaComoModelo(arquivo + ".lock", arquivo);
        if (!m_arquivo.Trava(exclusiva, esperaMs))
            throw ErroEstoque("o estoque " + arquivo + " continua travado por outro processo após " +
                              std::to_string(esperaMs / 1000) + " s; desistido");
    }
    Trava(const Trava &) = delete;
    Trava &operator=(const Trava &) = delete;

private:
    Arquivo m_arquivo;  // closing releases the lock
};

// Whole file; false when it does not exist.
bool leArquivo(const std::string &arquivo, std::string &texto)
{
    // A missing file returns false so that callers can tell "no stock yet" apart from a read
    // error. Every other failure raises ErroEstoque with the system's message.
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw ErroEstoque("não foi possível ler " + arquivo + ": " + std::strerror(errno));
    }
    // The reserve is only a size hint. The loop below reads until end of file whatever fstat
    // reported.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        texto.reserve(std::size_t(st.st_size));
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            throw ErroEstoque("não foi possível ler " + arquivo + ": " + std::strerror(e));
        }
        if (n == 0)
            break;
        texto.append(bloco, std::size_t(n));
    }
    ::close(fd);
    return true;
}

// Writes the new stock beside the old one, flushes it to disk and renames it over the old.
void gravaArquivo(const std::string &arquivo, const std::string &texto)
{
    const std::string novo = arquivo + ".novo";
    ::unlink(novo.c_str());
    // Any leftover "<stock>.novo" is removed first, because O_EXCL refuses to open a file that
    // already exists.
    const int fd = ::open(novo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ErroEstoque("não foi possível criar " + novo + ": " + std::strerror(errno));
    // The new stock keeps the old one's permissions, owner and group where allowed.
    CopiaPermissoes(fd, arquivo);
    std::size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            ::unlink(novo.c_str());
            throw ErroEstoque("não foi possível gravar " + novo + ": " + std::strerror(e));
        }
        feito += std::size_t(n);
    }
    // The data is flushed and the file closed before the rename. Otherwise the rename could put in
    // place a file whose contents are not yet on disk. On any failure the partial new file is
    // removed and the old stock stays as it was.
    if (SincronizaDescritor(fd) != 0 || ::close(fd) != 0) {
        const int e = errno;
        ::unlink(novo.c_str());
        throw ErroEstoque("não foi possível gravar " + novo + ": " + std::strerror(e));
    }
    // The rename is the single step that switches readers from the old stock to the new one.
    if (!Renomeia(novo, arquivo)) {
        const int e = errno;
        ::unlink(novo.c_str());
        throw ErroEstoque("não foi possível substituir " + arquivo + ": " + std::strerror(e));
    }
}


// Trims spaces, tabs, CR and LF from both ends. The tail is trimmed first so that substr copies
// only the kept part.
std::string apara(std::string s)
{
    const auto vazio = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && vazio(s.back()))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && vazio(s[i]))
        ++i;
    return s.substr(i);
}

// Lower-cases ASCII letters only. Other bytes, including UTF-8, are left untouched.
std::string minusculas(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the bytes that have no character.
constexpr char32_t kFaixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one, two or three bytes. Callers only pass single bytes or entries of kFaixa80, all below
// 0x10000, so no four-byte form is needed.
void poeUtf8(std::string &s, char32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// A number must be exactly kTamanhoNumero characters from A-Z or 0-9. The same rule, with
// kTamanhoCodigo, applies to codes below.
bool NumeroValido(std::string_view numero)
{
    if (numero.size() != kTamanhoNumero)
        return false;
    for (const char c : numero)
        if (!alfanumerico(c))
            return false;
    return true;
}

bool CodigoValido(std::string_view codigo)
{
    if (codigo.size() != kTamanhoCodigo)
        return false;
    for (const char c : codigo)
        if (!alfanumerico(c))
            return false;
    return true;
}

// Validates the whole text once, so the accessors can later read fixed offsets without checks.
// numeroLinha counts every line, comments and blank lines included, so an error names the line as
// seen in an editor.
Estoque::Estoque(std::string texto) : m_texto(std::move(texto))
{
    // One pass over the whole text: a stock with a bad line is not used at all.
    std::size_t pos = 0;
    std::size_t numeroLinha = 0;
    const char *dados = m_texto.data();
    while (pos < m_texto.size()) {
        ++numeroLinha;
        const char c = dados[pos];
        // A line that starts with '#', LF or CR is skipped as a comment or blank line. A CRLF
        // file's blank lines start with CR.
        if (c == '#' || c == '\n' || c == '\r') {
            pos = fimDaLinha(pos) + 1;
            continue;
        }
        // The fixed start is checked only when all kMinimo bytes exist. A short last line fails
        // here instead of reading past the text.
        const bool ok = pos + kMinimo <= m_texto.size() && inicioValido(dados + pos);
        std::size_t fim = ok ? fimDaLinhaSelo(pos) : pos;
        std::size_t tamanho = fim - pos;
        // A CR before the LF is not counted in the length, so CRLF lines pass the same checks as
        // LF lines.
        if (tamanho && dados[fim - 1] == '\r')
            --tamanho;
        // After the 15-byte start, the line must end or continue with a tab.
        // "ABC123XYZ<tab>7K2<tab>L" passes, while "ABC123XYZ<tab>7K2<tab>LX" fails at byte 15.
        if (!ok || (tamanho > kMinimo && dados[pos + kMinimo] != '\t') || tamanho < kMinimo)
            throw ErroEstoque("estoque danificado na linha " + std::to_string(numeroLinha));
        ++m_quantidade;
        pos = fim + 1;
    }
    // A seal number twice would be handed out twice: such a stock is not used at all.
    std::unordered_set<std::string_view> numeros;
    // The views point into m_texto, which is not changed during this loop, so they stay valid
    // while the duplicate check runs.
    numeros.reserve(m_quantidade);
    for (std::size_t p = Primeira(); p != npos; p = Seguinte(p))
        if (!numeros.insert(Numero(p)).second)
            throw ErroEstoque("estoque danificado: o selo " + std::string(Numero(p)) + " está duas vezes");
}

std::size_t Estoque::fimDaLinha(std::size_t pos) const
{
    // Returns the offset of the next LF, or the text size when the last line has none. Callers add
    // one to step past it.
    const void *fim = std::memchr(m_texto.data() + pos, '\n', m_texto.size() - pos);
    return fim ? std::size_t(static_cast<const char *>(fim) - m_texto.data()) : m_texto.size();
}

std::size_t Estoque::fimDaLinhaSelo(std::size_t pos) const
{
    // The fixed start holds no line break; most lines (free seals) end right after it.
    const std::size_t depois = pos + kMinimo;
    // For a free seal the byte right after the fixed start is the LF, so the memchr scan is
    // skipped. A line that ends at the end of the text returns the text size.
    if (depois >= m_texto.size() || m_texto[depois] == '\n')
        return std::min(depois, m_texto.size());
    return fimDaLinha(depois);
}

std::size_t Estoque::proxima(std::size_t pos) const
{
    while (pos < m_texto.size()) {
        const char c = m_texto[pos];
        if (c != '#' && c != '\n' && c != '\r')
            return pos;
        pos = fimDaLinha(pos) + 1;
    }
    return npos;
}

std::size_t Estoque::Seguinte(std::size_t pos) const
{
    // pos must start a seal line. The line is skipped, and then any comments or blank lines after
    // it.
    return proxima(fimDaLinhaSelo(pos) + 1);
}

std::string_view Estoque::Texto(std::size_t pos) const
{
    std::size_t fim = fimDaLinhaSelo(pos);
    // A trailing CR is cut off, so Texto and Troca see the same line in LF and CRLF files.
    if (fim > pos && m_texto[fim - 1] == '\r')
        --fim;
    return std::string_view(m_texto).substr(pos, fim - pos);
}

// Splits on raw tabs, then decodes each piece. "ABC123XYZ<tab>7K2<tab>L" yields three fields, and
// a state with data yields more.
std::vector<std::string> Estoque::Campos(std::size_t pos) const
{
    std::vector<std::string> campos;
    std::string_view t = Texto(pos);
    for (;;) {
        const std::size_t tab = t.find('\t');
        campos.push_back(desescapa(t.substr(0, tab)));
        if (tab == std::string_view::npos)
            break;
        t.remove_prefix(tab + 1);
    }
    return campos;
}

std::size_t Estoque::Procura(std::string_view numero) const
{
    // A linear scan over all seal lines. A wrong length returns npos at once.
    if (numero.size() != kTamanhoNumero)
        return npos;
    for (std::size_t p = Primeira(); p != npos; p = Seguinte(p))
        if (Numero(p) == numero)
            return p;
    return npos;
}

std::size_t Estoque::PrimeiroLivre() const
{
    for (std::size_t p = Primeira(); p != npos; p = Seguinte(p)) {
        const char e = Estado(p);
        // A handed-back seal ('D') counts as free, the same as 'L'. The first one in file order
        // wins.
        if (e == 'L' || e == 'D')
            return p;
    }
    return npos;
}

// Joins the encoded fields with tabs. An empty vector gives an empty line.
std::string CodificaLinha(const std::vector<std::string> &campos)
{
    std::string linha;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (i)
            linha += '\t';
        linha += escapa(campos[i]);
    }
    return linha;
}

void Estoque::Troca(std::size_t pos, const std::vector<std::string> &campos)
{
    // The line text, without its CR or LF, is replaced. Every offset after pos shifts by the
    // change in length, so positions taken before a Troca are stale for the lines after it. The
    // new line is not checked here.
    m_texto.replace(pos, Texto(pos).size(), CodificaLinha(campos));
}

void Estoque::Acrescenta(const std::vector<std::pair<std::string, std::string>> &selos)
{
    // An empty stock gets a comment header first. A last line without an LF gets one, so the new
    // seals start on their own lines. Numbers are not checked against the existing ones here.
    if (m_texto.empty())
        m_texto = "# estoque de selos NerixGeral\n";
    else if (m_texto.back() != '\n')
        m_texto += '\n';
    for (const auto &[numero, codigo] : selos) {
        m_texto += numero;
        m_texto += '\t';
        m_texto += codigo;
        m_texto += "\tL\n";
        ++m_quantidade;
    }
}

std::string HoraAtual()
{
    // localtime_r and localtime_s take the same arguments in a different order, hence the two
    // branches.
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &agora);
#else
    localtime_r(&agora, &local);
#endif
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &local);
    return texto;
}

void AlteraEstoque(const std::string &arquivo, bool criaSeFaltar, const std::function<bool(Estoque &)> &altera,
                   int esperaMs)
{
    // The read buffer is kept between calls, so a large stock is not allocated anew each time. (Not
    // thread_local: a thread-local object with a destructor would keep the library from unloading.)
    static std::mutex mutex;
    // The buffer is shared by every call in the process. The mutex stops two threads from using it
    // at once, and it also serializes changes made by threads of this process.
    static std::string buffer;
    const std::lock_guard<std::mutex> guarda(mutex);
    if (!criaSeFaltar && ::access(arquivo.c_str(), F_OK) != 0)
        throw ErroEstoque("o estoque " + arquivo + " não existe");  // and no lock file made beside it
    Trava trava(arquivo, true, esperaMs);
    buffer.clear();
    if (!leArquivo(arquivo, buffer) && !criaSeFaltar)
        throw ErroEstoque("o estoque " + arquivo + " não existe");
    // The first bytes match the signature EstoqueFixo writes at the start of the fixed form. The
    // check comes after the lock, because the stock may have been converted while this call
    // waited.
    if (buffer.rfind("NERIXEST", 0) == 0)
        throw EstoqueConvertido();
    // The read buffer becomes the Estoque's text and is taken back with Libera below. If altera
    // throws, the buffer stays moved-from, and the next call's clear empties it.
    Estoque estoque(std::move(buffer));
    const bool mudou = altera(estoque);
    if (mudou)
        gravaArquivo(arquivo, estoque.Conteudo());
    // The text is reclaimed whether or not it was written, so its capacity is reused next time.
    buffer = estoque.Libera();
}

// Under a shared lock, several readers can read at once while a writer is kept out. The returned
// Estoque is a copy in memory, and the lock is released before the caller uses it.
Estoque LeEstoque(const std::string &arquivo, int esperaMs)
{
    if (::access(arquivo.c_str(), F_OK) != 0)
        throw ErroEstoque("o estoque " + arquivo + " não existe");
    Trava trava(arquivo, false, esperaMs);
    std::string texto;
    if (!leArquivo(arquivo, texto))
        throw ErroEstoque("o estoque " + arquivo + " não existe");
    if (texto.rfind("NERIXEST", 0) == 0)
        throw EstoqueConvertido();
    return Estoque(std::move(texto));
}

Configuracao LeConfiguracao(const std::string &caminhoIni)
{
    // An ini that cannot be opened gives the defaults with iniExiste false. Only the section
    // [Estoque] is read, and section and key names are compared case-insensitively.
    Configuracao c;
    std::ifstream ini(caminhoIni, std::ios::binary);
    if (!ini)
        return c;
    c.iniExiste = true;
    std::error_code erro;
    // Relative paths are resolved against the ini's own folder, made absolute first, so the result
    // does not depend on the working directory.
    const auto pasta = std::filesystem::absolute(std::filesystem::path(caminhoIni), erro).parent_path();
    const auto caminhoDe = [&](const std::string &valor) -> std::string {
        if (valor.empty())
            return {};
        const std::filesystem::path caminho(valor);
        if (caminho.is_absolute())
            return caminho.string();
        return (pasta / caminho).lexically_normal().string();
    };
    std::string linha;
    std::string secao;
    bool primeira = true;
    bool arquivoVisto = false;
    while (std::getline(ini, linha)) {
        if (primeira && linha.rfind("\xEF\xBB\xBF", 0) == 0)
            linha.erase(0, 3);
        primeira = false;
        linha = apara(linha);
        if (linha.empty() || linha[0] == ';' || linha[0] == '#')
            continue;
        // A line enclosed in brackets changes the current section, and the section name is trimmed
        // and lower-cased. Keys outside [estoque] and lines without '=' are ignored.
        if (linha.front() == '[' && linha.back() == ']') {
            secao = minusculas(apara(linha.substr(1, linha.size() - 2)));
            continue;
        }
        const std::size_t igual = linha.find('=');
        if (secao != "estoque" || igual == std::string::npos)
            continue;
        const std::string chave = minusculas(apara(linha.substr(0, igual)));
        const std::string valor = apara(linha.substr(igual + 1));
        // For arquivo the first value wins; for log the last one does.
        if (chave == "arquivo" && !arquivoVisto) {
            arquivoVisto = true;  // the first one counts
            c.arquivo = caminhoDe(valor);
        } else if (chave == "log") {
            c.log = caminhoDe(valor);
        } else if (chave == "esperatrava") {
            char *fim = nullptr;
            const long segundos = std::strtol(valor.c_str(), &fim, 10);
            // The value must be a whole integer of seconds from 0 to 3600, with no trailing text.
            // "30" gives 30000 ms, and "30s" or "-1" leave the current value. An empty value
            // parses as 0, so the wait becomes 0 ms.
            if (fim && *fim == '\0' && segundos >= 0 && segundos <= 3600)
                c.esperaMs = int(segundos * 1000);
        }
    }
    return c;
}

std::string ArquivoDoIni(const std::string &caminhoIni)
{
    return LeConfiguracao(caminhoIni).arquivo;
}

// Every byte becomes one character. Bytes below 0x80 and from 0xA0 up keep their own value, so
// 0xE9 becomes code point 0xE9 and then the bytes 0xC3 0xA9.
std::string Utf8DeWindows1252(std::string_view bytes)
{
    std::string saida;
    saida.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        char32_t c = b;
        // Bytes 0x80 to 0x9F with no entry in the table keep their own value as a code point.
        if (b >= 0x80 && b < 0xA0 && kFaixa80[b - 0x80])
            c = kFaixa80[b - 0x80];
        poeUtf8(saida, c);
    }
    return saida;
}

// The lead byte decides the length of each sequence. Continuation bytes are not checked; only
// their low six bits are used. For example, 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9, which is
// written back as the single byte 0xE9.
std::string Windows1252DeUtf8(std::string_view texto)
{
    std::string saida;
    for (std::size_t i = 0; i < texto.size();) {
        const unsigned char b = static_cast<unsigned char>(texto[i]);
        char32_t c;
        std::size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xC0) == 0x80) {
            c = 0xFFFD;  // a stray continuation byte
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else {
            c = b & 0x07;
            n = 4;
        }
        // A sequence cut short by the end of the text uses only the bytes that are left.
        if (i + n > texto.size())
            n = texto.size() - i;
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
        i += n;
        char saidaByte = '?';
        // Code points that Windows-1252 shares with Latin-1 map straight back. Others are looked
        // up in kFaixa80, and anything not found becomes '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            saidaByte = char(c);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kFaixa80[k] && kFaixa80[k] == c)
                    saidaByte = char(0x80 + k);
        }
        saida += saidaByte;
    }
    return saida;
}

}  // namespace nerix
