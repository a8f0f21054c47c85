// The stock's file operations on Windows: the C runtime's descriptors for opening, the system's
// handles behind them for reads and writes at an offset, syncs and byte-range locks.
#include "Arquivo.h"
#include "Sistema.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <windows.h>

namespace nerix {

namespace {

HANDLE alca(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// errno for the system's last error, for the messages.
void errnoDoSistema()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_LOCK_VIOLATION:
        errno = EAGAIN;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    default:
        errno = EIO;
    }
}

// The lock: one byte far past any data, as on the other systems (a Windows byte-range lock
// also refuses other handles' reads and writes of its range, and no data lives there).
constexpr std::uint64_t kByteTrava = std::uint64_t(1) << 62;
// The byte beside it marks processes waiting for the lock (a shared lock each).
constexpr std::uint64_t kByteEspera = kByteTrava + 1;

// Opens like _open (O_RDONLY or O_RDWR, O_CREAT | O_EXCL for a new file), but shares the file for
// deletion too: the stock renames a file it still holds open (a new stock over the old one), which
// Windows allows only then.
int abre(const std::string &nome, int flags)
{
    const bool escrita = (flags & O_RDWR) != 0;
    const DWORD criacao = (flags & O_CREAT) ? ((flags & O_EXCL) ? CREATE_NEW : OPEN_ALWAYS) : OPEN_EXISTING;
    HANDLE h = CreateFileA(nome.c_str(), GENERIC_READ | (escrita ? GENERIC_WRITE : 0),
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, criacao,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
            errno = EEXIST;
        else
            errnoDoSistema();
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), (escrita ? O_RDWR : O_RDONLY) | O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}

OVERLAPPED em(std::uint64_t posicao)
{
    OVERLAPPED o{};
    o.Offset = DWORD(posicao & 0xFFFFFFFFu);
    o.OffsetHigh = DWORD(posicao >> 32);
    return o;
}

bool trava(int fd, bool exclusiva, std::uint64_t byte)
{
    OVERLAPPED o = em(byte);
    return LockFileEx(alca(fd), LOCKFILE_FAIL_IMMEDIATELY | (exclusiva ? LOCKFILE_EXCLUSIVE_LOCK : 0), 0, 1, 0, &o);
}

void destrava(int fd, std::uint64_t byte)
{
    OVERLAPPED o = em(byte);
    UnlockFileEx(alca(fd), 0, 1, 0, &o);
}

}  // namespace

bool Arquivo::Abre(const std::string &nome, bool escrita)
{
    Fecha();
    m_nome = nome;
    m_fd = abre(nome, escrita ? O_RDWR : O_RDONLY);
    return m_fd >= 0;
}

// A new file takes the permissions of its folder on Windows: nothing to copy.
void CopiaPermissoes(int, const std::string &) {}

void Arquivo::AbreOuCriaComoModelo(const std::string &nome, const std::string &modelo)
{
    Fecha();
    m_nome = nome;
    for (;;) {
        m_fd = abre(nome, O_RDWR | O_CREAT | O_EXCL);
        if (m_fd >= 0) {
            CopiaPermissoes(m_fd, modelo);
            return;
        }
        if (errno != EEXIST)
            falha("criar");
        m_fd = abre(nome, O_RDWR);
        if (m_fd >= 0)
            return;
        if (errno != ENOENT)
            falha("abrir");
    }
}

void Arquivo::Fecha()
{
    if (m_fd >= 0)
        ::_close(m_fd);  // closing the handle drops its locks
    m_fd = -1;
}

std::size_t Arquivo::Le(void *destino, std::size_t tamanho, std::uint64_t posicao) const
{
    std::size_t feito = 0;
    auto *p = static_cast<char *>(destino);
    while (feito < tamanho) {
        OVERLAPPED o = em(posicao + feito);
        DWORD n = 0;
        const DWORD pedir = DWORD(std::min<std::size_t>(tamanho - feito, 1u << 30));
        if (!ReadFile(alca(m_fd), p + feito, pedir, &n, &o)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            errnoDoSistema();
            falha("ler");
        }
        if (n == 0)
            break;
        feito += n;
    }
    return feito;
}

void Arquivo::Grava(const void *origem, std::size_t tamanho, std::uint64_t posicao) const
{
    std::size_t feito = 0;
    const auto *p = static_cast<const char *>(origem);
    while (feito < tamanho) {
        OVERLAPPED o = em(posicao + feito);
        DWORD n = 0;
        const DWORD pedir = DWORD(std::min<std::size_t>(tamanho - feito, 1u << 30));
        if (!WriteFile(alca(m_fd), p + feito, pedir, &n, &o) || n == 0) {
            errnoDoSistema();
            falha("gravar");
        }
        feito += n;
    }
}

void Arquivo::Acrescenta(const void *origem, std::size_t tamanho) const
{
    Grava(origem, tamanho, Tamanho());
}

void Arquivo::Sincroniza() const
{
    if (!FlushFileBuffers(alca(m_fd))) {
        errnoDoSistema();
        falha("gravar no disco");
    }
}

std::uint64_t Arquivo::Tamanho() const
{
    LARGE_INTEGER t{};
    if (!GetFileSizeEx(alca(m_fd), &t)) {
        errnoDoSistema();
        falha("consultar");
    }
    return std::uint64_t(t.QuadPart);
}

void Arquivo::Trunca(std::uint64_t tamanho) const
{
    if (::_chsize_s(m_fd, static_cast<long long>(tamanho)) != 0)
        falha("ajustar o tamanho de");
}

bool Arquivo::Trava(bool exclusiva, int esperaMs) const
{
    // Someone already waiting goes first. Windows cannot ask who holds a range: a waiter holds
    // the waiting byte shared, so an exclusive try on it fails while anyone waits.
    bool haEspera = !trava(m_fd, true, kByteEspera);
    if (!haEspera)
        destrava(m_fd, kByteEspera);
    if (!haEspera && trava(m_fd, exclusiva, kByteTrava))
        return true;
    trava(m_fd, false, kByteEspera);  // "waiting", seen by the others
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMs);
    auto pausa = std::chrono::microseconds(100);
    bool obtida = false;
    for (;;) {
        if (trava(m_fd, exclusiva, kByteTrava)) {
            obtida = true;
            break;
        }
        const DWORD erro = GetLastError();
        if (erro != ERROR_LOCK_VIOLATION && erro != ERROR_IO_PENDING) {
            destrava(m_fd, kByteEspera);
            errnoDoSistema();
            falha("travar");
        }
        const auto agora = std::chrono::steady_clock::now();
        if (agora >= fim)
            break;
        // Polled: a lock held by a hung workstation must not hold this one for ever.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pausa, fim - agora));
        pausa = std::min(pausa * 2, std::chrono::microseconds(2000));
    }
    destrava(m_fd, kByteEspera);
    return obtida;
}

void Arquivo::Destrava() const
{
    destrava(m_fd, kByteTrava);
}

bool Arquivo::AindaEm(const std::string &nome) const
{
    BY_HANDLE_FILE_INFORMATION aberto{}, caminho{};
    if (!GetFileInformationByHandle(alca(m_fd), &aberto))
        return false;
    HANDLE h = CreateFileA(nome.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &caminho);
    CloseHandle(h);
    return ok && aberto.dwVolumeSerialNumber == caminho.dwVolumeSerialNumber &&
           aberto.nFileIndexHigh == caminho.nFileIndexHigh && aberto.nFileIndexLow == caminho.nFileIndexLow;
}

bool Renomeia(const std::string &de, const std::string &para)
{
    if (MoveFileExA(de.c_str(), para.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errnoDoSistema();
    return false;
}

bool LigaArquivo(const std::string &arquivo, const std::string &outroNome)
{
    if (CreateHardLinkA(outroNome.c_str(), arquivo.c_str(), nullptr))
        return true;
    // A file system without hard links: a copy keeps the old form all the same.
    if (CopyFileA(arquivo.c_str(), outroNome.c_str(), TRUE))
        return true;
    errnoDoSistema();
    return false;
}

int SincronizaDescritor(int fd)
{
    return ::_commit(fd);
}

// The folder's entries are journaled with the rename on NTFS: nothing to sync.
void SincronizaPasta(const std::string &) {}

}  // namespace nerix
