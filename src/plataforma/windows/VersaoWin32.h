#pragma once
// The Windows version record of a program file through the system's version functions, without
// Qt, so that it is built and checked with the cross compiler as well.
#include <optional>
#include <string>

namespace plataforma {

struct VersaoWin32 {
    bool existe = false;     // the file has a VERSIONINFO resource
    bool temTabela = false;  // with the string table 040904E4 (US English, Windows Latin-1)
    std::optional<std::wstring> fileVersion;
    std::optional<std::wstring> comments;
};

// A name without a folder is searched for as Windows searches for libraries.
VersaoWin32 LeVersaoWin32(const std::wstring &arquivo);

}  // namespace plataforma
