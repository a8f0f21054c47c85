/*
 * Loads a file's whole version resource into memory and looks up FileVersion and Comments in the
 * 040904E4 string table. existe is set once the resource is read; temTabela holds when either
 * value or the table block itself is found.
 */
#include "VersaoWin32.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace plataforma {

VersaoWin32 LeVersaoWin32(const std::wstring &arquivo)
{
    VersaoWin32 r;
    DWORD descarte = 0;
    const DWORD tamanho = GetFileVersionInfoSizeW(arquivo.c_str(), &descarte);
    // Zero means no version resource or an unreadable file; r stays all false.
    if (tamanho == 0)
        return r;
    std::vector<BYTE> dados(tamanho);
    if (!GetFileVersionInfoW(arquivo.c_str(), 0, tamanho, dados.data()))
        return r;
    r.existe = true;

    const std::wstring tabela = L"\\StringFileInfo\\040904E4";
    auto valor = [&](const wchar_t *chave) -> std::optional<std::wstring> {
        const std::wstring caminho = tabela + L"\\" + chave;
        LPVOID ponteiro = nullptr;
        UINT caracteres = 0;
        if (!VerQueryValueW(dados.data(), caminho.c_str(), &ponteiro, &caracteres) || !ponteiro)
            return std::nullopt;
        // The length counts the ending NUL when there is one.
        const auto *texto = static_cast<const wchar_t *>(ponteiro);
        // wcsnlen stops at the first NUL within the reported length, so the ending NUL is dropped
        // and nothing past the value is read.
        return std::wstring(texto, wcsnlen(texto, caracteres));
    };
    r.fileVersion = valor(L"FileVersion");
    r.comments = valor(L"Comments");

    LPVOID bloco = nullptr;
    UINT tamanhoBloco = 0;
    r.temTabela = r.fileVersion.has_value() || r.comments.has_value() ||
                  (VerQueryValueW(dados.data(), tabela.c_str(), &bloco, &tamanhoBloco) && bloco);
    return r;
}

}  // namespace plataforma
