#pragma once
// Operating-system services behind one interface; posix/ and windows/ hold the implementations.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class QIODevice;

namespace plataforma {

// Milliseconds since an arbitrary start, as an unsigned 32-bit counter that wraps.
quint32 ContadorMs();

// A program file's version record: the string table 040904E4 with FileVersion and Comments.
struct RegistroVersao {
    bool existe = false;     // the file has a version record at all
    bool temTabela = false;  // the record has the 040904E4 table
    std::optional<QString> fileVersion;
    std::optional<QString> comments;
};
RegistroVersao LeRegistroVersao(const QString &caminhoPrograma);
#ifndef _WIN32
// The same from an open ELF file (any seekable device; the fuzzing target feeds it a buffer).
RegistroVersao LeRegistroVersaoElf(QIODevice &arquivo);
#endif

// The file name of a shared library named after its base: "NerixGeral" gives
// "libNerixGeral.so" on Linux and "NerixGeral.dll" on Windows.
QString NomeBiblioteca(const QString &base);

// Where the desktop mounts network shares: \\HOST\SHARE\rest is reached under
// <raiz>/HOST/SHARE/rest. Taken from the settings at start-up.
void DefineRaizCompartilhamentos(const QString &raiz);
QString RaizCompartilhamentos();

// A path in the Windows forms the settings hold (\\HOST\SHARE\..., backslashes) turned into
// a path this system can open. Other paths only have their backslashes made into slashes.
QString CaminhoLocal(const QString &caminho);

// A program installed by its package in a folder of the system (marked by the file
// "tavolin.instalado" beside the program file) keeps the workstation's own files in the user's
// folders, since the program's folder is not the user's to write: the settings file in
// <config>/Tavolin/ (~/.config/Tavolin) and the seal stock library's DLLs folder in
// <data>/Tavolin/ (~/.local/share/Tavolin/DLLs). A program run where it was built or copied keeps
// them beside itself.
bool ProgramaInstalado();
// The folder of the settings file: the program's folder, or <config>/Tavolin when installed.
QString PastaConfiguracao();
// The folder that holds the local "DLLs" folder: the program's folder's parent, or <data>/Tavolin
// when installed. Created when it is the user's.
QString PastaBaseDLLs();

// Appends the bytes to the file (created when missing) with one write in append mode, so lines
// that several processes append never tear; nothing is synced to the disk. Returns the file's size
// after the write, or -1 when it could not be written.
qint64 AnexaAoArquivo(const QString &caminho, const QByteArray &dados);

// Whether the system has a face of that family installed, by its exact name (fontconfig's list
// on Linux; on Windows every family the program names is the system's own). Asked for one name,
// so that no list of every installed font is built.
bool FamiliaFonteInstalada(const QString &familia);

// Starts a program detached (through the shell on Windows). False when it could not start.
bool IniciaPrograma(const QString &programa, const QStringList &argumentos, bool minimizado);

}  // namespace plataforma
