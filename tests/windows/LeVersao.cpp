// Prints what the program's Windows version reader (VersaoWin32.cpp) finds in each file named:
//   existe=0|1 tabela=0|1 FileVersion=<value>|- Comments=<value>|-
// one line per file, the values in UTF-8.
#include "plataforma/windows/VersaoWin32.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {
std::string utf8(const std::wstring &w)
{
    if (w.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}
std::string valor(const std::optional<std::wstring> &v)
{
    if (!v)
        return "-";
    std::string s(1, '[');
    s += utf8(*v);
    s += ']';
    return s;
}
}  // namespace

int wmain(int argc, wchar_t **argv)
{
    for (int i = 1; i < argc; ++i) {
        const plataforma::VersaoWin32 v = plataforma::LeVersaoWin32(argv[i]);
        std::printf("existe=%d tabela=%d FileVersion=%s Comments=%s\n", v.existe, v.temTabela,
                    valor(v.fileVersion).c_str(), valor(v.comments).c_str());
    }
    return 0;
}
