#pragma once
// The seal library bridge's protocol, shared by nerix-ponte and the program that talks to it.
//
// Every message is a frame: a 32-bit little-endian length (1 to kMaiorQuadro) and that many bytes.
// Inside, whole numbers are little-endian (int32 4 bytes, int64 8 bytes) and a text is one length
// byte and up to 255 bytes, passed as they are (the library's Windows-1252).
//
// On start the bridge sends the greeting: kSaudacao, a status byte (kOk: library loaded;
// kNaoCarregou: not loaded, the bridge then ends), a byte with one bit per entry point found
// (kTem...) and a text (the loader's message when it failed).
//
// Then, one at a time, a request (one call byte and its arguments, in the library's order) gets
// one answer (a status byte, then the result when kOk):
//   kGerarSelo       int32 code, text user, int32 n, text system           -> text (the seal)
//   kConfirmarSelo   text seal, text code, int32 system code, text user, int64 record,
//                    text book, text page, text term, text empty, text act, int32, int32,
//                    text charge                                            -> int32
//   kCancelarSelo    text seal, int32, int32, text user                     -> int32
//   kFinalizaDLL     -                                                      -> -
//   kReservaDescriminada, kCancelarLoteSelo   -                             -> int32
// kAusente: the library lacks that entry point. kPedidoInvalido (an unknown call, arguments short
// or too long) carries a text saying why; the bridge goes on with the next frame.
#include <cstdint>
#include <string>

namespace nerix::ponte {

inline const std::string kSaudacao = "NXPONTE1";
// Far above the largest request (13 arguments of at most 256 bytes), far below a size that could
// hurt: a length beyond it means the stream is not this protocol.
constexpr std::uint32_t kMaiorQuadro = 65536;

enum Chamada : std::uint8_t {
    kGerarSelo = 1,
    kConfirmarSelo = 2,
    kCancelarSelo = 3,
    kFinalizaDLL = 4,
    kReservaDescriminada = 5,
    kCancelarLoteSelo = 6,
};

enum Situacao : std::uint8_t {
    kOk = 0,
    kAusente = 1,
    kPedidoInvalido = 2,
    kNaoCarregou = 3,
};

enum Entrada : std::uint8_t {
    kTemGerarSelo = 1,
    kTemConfirmarSelo = 2,
    kTemCancelarSelo = 4,
    kTemFinalizaDLL = 8,
    kTemReservaDescriminada = 16,
    kTemCancelarLoteSelo = 32,
};

inline std::uint32_t LeU32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

struct Escritor {
    std::string conteudo;
    void Byte(std::uint8_t v) { conteudo.push_back(char(v)); }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            conteudo.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void Int32(std::int32_t v) { U32(std::uint32_t(v)); }
    void Int64(std::int64_t v)
    {
        const auto u = std::uint64_t(v);
        U32(std::uint32_t(u & 0xFFFFFFFFu));
        U32(std::uint32_t(u >> 32));
    }
    // Cut at 255 bytes, as the library's texts are.
    void Texto(const std::string &t)
    {
        const std::size_t n = t.size() > 255 ? 255 : t.size();
        Byte(std::uint8_t(n));
        conteudo.append(t, 0, n);
    }
};

// Reads a frame's fields in order; reading past the end gives zeros and marks the frame bad.
class Leitor {
public:
    explicit Leitor(const std::string &conteudo) : m_c(conteudo) {}
    std::uint8_t Byte()
    {
        if (m_pos >= m_c.size()) {
            m_curto = true;
            return 0;
        }
        return std::uint8_t(m_c[m_pos++]);
    }
    std::uint32_t U32()
    {
        if (m_c.size() - m_pos < 4) {
            m_curto = true;
            m_pos = m_c.size();
            return 0;
        }
        const std::uint32_t v = LeU32(reinterpret_cast<const unsigned char *>(m_c.data() + m_pos));
        m_pos += 4;
        return v;
    }
    std::int32_t Int32() { return std::int32_t(U32()); }
    std::int64_t Int64()
    {
        const std::uint64_t baixo = U32();
        const std::uint64_t alto = U32();
        return std::int64_t(baixo | alto << 32);
    }
    std::string Texto()
    {
        const std::size_t n = Byte();
        if (m_c.size() - m_pos < n) {
            m_curto = true;
            m_pos = m_c.size();
            return {};
        }
        std::string t = m_c.substr(m_pos, n);
        m_pos += n;
        return t;
    }
    // Whether every field was there and nothing follows them.
    bool Fim() const { return !m_curto && m_pos == m_c.size(); }
    bool Curto() const { return m_curto; }

private:
    const std::string &m_c;
    std::size_t m_pos = 0;
    bool m_curto = false;
};

// The frame for a message: its length, then the message.
inline std::string Quadro(const std::string &conteudo)
{
    Escritor e;
    e.U32(std::uint32_t(conteudo.size()));
    e.conteudo += conteudo;
    return e.conteudo;
}

}  // namespace nerix::ponte
