// Reads a program file's VERSIONINFO resource: the string table 040904E4 (US English, Windows
// Latin-1) with FileVersion and Comments.
#include "plataforma/Plataforma.h"

#include <QDir>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace plataforma {

RegistroVersao LeRegistroVersao(const QString &caminhoPrograma)
{
    RegistroVersao r;
    // A name without a folder is searched for as Windows searches for libraries.
    const std::wstring nome = QDir::toNativeSeparators(caminhoPrograma).toStdWString();
    DWORD descarte = 0;
    const DWORD tamanho = GetFileVersionInfoSizeW(nome.c_str(), &descarte);
    if (tamanho == 0)
        return r;
    std::vector<BYTE> dados(tamanho);
    if (!GetFileVersionInfoW(nome.c_str(), 0, tamanho, dados.data()))
        return r;
    r.existe = true;

    const std::wstring tabela = L"\\StringFileInfo\\040904E4";
    auto valor = [&](const wchar_t *chave) -> std::optional<QString> {
        const std::wstring caminho = tabela + L"\\" + chave;
        LPVOID ponteiro = nullptr;
        UINT caracteres = 0;
        if (!VerQueryValueW(dados.data(), caminho.c_str(), &ponteiro, &caracteres) || !ponteiro)
            return std::nullopt;
        // The length counts the ending NUL when there is one.
        const auto *texto = static_cast<const wchar_t *>(ponteiro);
        return QString::fromWCharArray(texto, int(wcsnlen(texto, caracteres)));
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
