#include "Arquivo.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nerix {

bool Arquivo::Abre(const std::string &nome, bool escrita)
{
    Fecha();
    m_nome = nome;
    do {
        m_fd = ::open(nome.c_str(), (escrita ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    return m_fd >= 0;
}

void CopiaPermissoes(int fd, const std::string &modelo)
{
    struct stat st {};
    if (::stat(modelo.c_str(), &st) != 0)
        return;
    // The owner can only be given away by root; the group by a member of it. Either may fail and
    // the mode still lets the others in.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0) {
    }
    ::fchmod(fd, st.st_mode & 07777);
}

void Arquivo::AbreOuCriaComoModelo(const std::string &nome, const std::string &modelo)
{
    Fecha();
    m_nome = nome;
    for (;;) {
        m_fd = ::open(nome.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            CopiaPermissoes(m_fd, modelo);
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EEXIST)
            falha("criar");
        m_fd = ::open(nome.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd >= 0)
            return;
        if (errno != ENOENT && errno != EINTR)
            falha("abrir");
    }
}

void Arquivo::Fecha()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing drops this description's locks
    m_fd = -1;
}

std::size_t Arquivo::Le(void *destino, std::size_t tamanho, std::uint64_t posicao) const
{
    std::size_t feito = 0;
    auto *p = static_cast<char *>(destino);
    while (feito < tamanho) {
        const ssize_t n = ::pread(m_fd, p + feito, tamanho - feito, off_t(posicao + feito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            falha("ler");
        if (n == 0)
            break;
        feito += std::size_t(n);
    }
    return feito;
}

void Arquivo::Grava(const void *origem, std::size_t tamanho, std::uint64_t posicao) const
{
    std::size_t feito = 0;
    const auto *p = static_cast<const char *>(origem);
    while (feito < tamanho) {
        const ssize_t n = ::pwrite(m_fd, p + feito, tamanho - feito, off_t(posicao + feito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            falha("gravar");
        feito += std::size_t(n);
    }
}

void Arquivo::Acrescenta(const void *origem, std::size_t tamanho) const
{
    Grava(origem, tamanho, Tamanho());
}

void Arquivo::Sincroniza() const
{
    int r;
    do {
        r = ::fdatasync(m_fd);
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        falha("gravar no disco");
}

std::uint64_t Arquivo::Tamanho() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        falha("consultar");
    return std::uint64_t(st.st_size);
}

void Arquivo::Trunca(std::uint64_t tamanho) const
{
    if (::ftruncate(m_fd, off_t(tamanho)) != 0)
        falha("ajustar o tamanho de");
}

namespace {
// The lock: one byte far past any data. The SMB client turns record locks into the server's
// byte-range locks, which on Windows servers also refuse other handles' reads and writes of the
// range; a range no data lives in excludes the other lockers and never the readers.
constexpr off_t kByteTrava = off_t(1) << 62;
// The byte beside it marks processes waiting for the lock (a shared lock each).
constexpr off_t kByteEspera = kByteTrava + 1;

int travaRegistro(int fd, short tipo, off_t byte, bool consulta = false, short *achado = nullptr)
{
    struct flock f {};
    f.l_type = tipo;
    f.l_whence = SEEK_SET;
    f.l_start = byte;
    f.l_len = 1;
    // Locks of the open file description: a second open of the same file in this process (the
    // tool, another thread) is a different holder, and closing it does not drop this lock.
    int r = ::fcntl(fd, consulta ? F_OFD_GETLK : F_OFD_SETLK, &f);
    if (r != 0 && errno == EINVAL) {
        f.l_pid = 0;
        r = ::fcntl(fd, consulta ? F_GETLK : F_SETLK, &f);  // a kernel without OFD locks
    }
    if (achado)
        *achado = f.l_type;
    return r;
}
}  // namespace

bool Arquivo::Trava(bool exclusiva, int esperaMs) const
{
    const short tipo = exclusiva ? F_WRLCK : F_RDLCK;
    // Someone already waiting goes first: a process that draws again and again would otherwise
    // take the lock back each time before a waiter looks.
    short espera = F_UNLCK;
    const bool haEspera = travaRegistro(m_fd, F_WRLCK, kByteEspera, true, &espera) == 0 && espera != F_UNLCK;
    if (!haEspera && travaRegistro(m_fd, tipo, kByteTrava) == 0)
        return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR && !haEspera)
        falha("travar");
    travaRegistro(m_fd, F_RDLCK, kByteEspera);  // "waiting", seen by the others
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    auto pausa = std::chrono::microseconds(100);
    bool obtida = false;
    for (;;) {
        if (travaRegistro(m_fd, tipo, kByteTrava) == 0) {
            obtida = true;
            break;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            const int e = errno;
            travaRegistro(m_fd, F_UNLCK, kByteEspera);
            errno = e;
            falha("travar");
        }
        const auto agora = std::chrono::steady_clock::now();
        if (agora >= fim)
            break;
        // Polled rather than waited for: a lock held by a hung workstation must not hold this
        // one for ever, and a blocking wait cannot be given a time limit.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pausa, fim - agora));
        pausa = std::min(pausa * 2, std::chrono::microseconds(2000));
    }
    travaRegistro(m_fd, F_UNLCK, kByteEspera);
    return obtida;
}

void Arquivo::Destrava() const
{
    travaRegistro(m_fd, F_UNLCK, kByteTrava);
}

bool Arquivo::AindaEm(const std::string &nome) const
{
    struct stat aberto {}, caminho {};
    if (::fstat(m_fd, &aberto) != 0 || ::stat(nome.c_str(), &caminho) != 0)
        return false;
    return aberto.st_dev == caminho.st_dev && aberto.st_ino == caminho.st_ino;
}

bool Renomeia(const std::string &de, const std::string &para)
{
    return ::rename(de.c_str(), para.c_str()) == 0;
}

bool LigaArquivo(const std::string &arquivo, const std::string &outroNome)
{
    return ::link(arquivo.c_str(), outroNome.c_str()) == 0;
}

int SincronizaDescritor(int fd)
{
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r;
}

void SincronizaPasta(const std::string &arquivo)
{
    const std::size_t barra = arquivo.find_last_of('/');
    const std::string pasta = barra == std::string::npos ? std::string(".") : arquivo.substr(0, barra ? barra : 1);
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace nerix
