#pragma once
// An INI file as Windows programs read and write it, kept line by line: the one reader of the
// program's own settings file and of the sibling products' files.
//
// Every line stays as it came (comments, blank lines, lines without "=", unknown keys and
// sections, line ends); a value that is set replaces only its own line, and only when its value
// changes. The file's encoding is found and kept: UTF-16 (little or big end, with or without its
// byte-order mark), UTF-8 (with or without the mark) or Windows-1252.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class ArquivoIni {
public:
    enum class Codificacao { Windows1252, Utf8, Utf16LE, Utf16BE };

    // A missing file reads as an empty one; a file that is there but cannot be read (not a plain
    // file, no permission) is `ilegivel`, with the reason in `erro`.
    static ArquivoIni Le(const QString &caminho);
    // The same from the file's bytes.
    static ArquivoIni DeBytes(const QByteArray &bytes);

    bool existe() const { return m_existe; }
    bool ilegivel() const { return !m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    // Empty when every line was understood; otherwise what was not (a write would lose it).
    QString problema() const { return m_problema; }
    Codificacao codificacao() const { return m_codificacao; }
    bool temAssinatura() const { return m_assinatura; }

    // The value as Windows gives it: the first section of that name, the first key of that name
    // in it (names without regard to case), blanks around it and one pair of enclosing quotes
    // dropped. None when the key is not there.
    std::optional<QString> Valor(const QString &secao, const QString &chave) const;

    // Sets a value: the key's first line is rewritten (unless it already holds that value), later
    // lines of the same key in that section are dropped; a new key goes after the section's last
    // entry, a new section at the end. Line breaks and NULs in the value become blanks.
    void Define(const QString &secao, const QString &chave, const QString &valor);

    // The file's bytes as they are now, in the file's encoding (a Windows-1252 file that must hold
    // a character the code page lacks becomes UTF-8).
    QByteArray Conteudo() const;
    // The bytes as read.
    QByteArray Original() const { return m_original; }

private:
    struct Linha {
        QString texto;  // without its line end
        QString fim;    // "\r\n", "\n", "\r" or empty for a last line without one
    };
    struct Chave {
        qsizetype linha;
        QString nome;
        QString valor;
    };

    void Analisa(const QString &texto);
    // The first section of that name: index of its header and of the line after its last line.
    bool Secao(const QString &secao, qsizetype *cabecalho, qsizetype *fim) const;
    static std::optional<Chave> Entrada(const QString &linha, qsizetype indice);
    static std::optional<QString> NomeSecao(const QString &linha, bool *fechada);

    QList<Linha> m_linhas;
    QByteArray m_original;
    Codificacao m_codificacao = Codificacao::Windows1252;
    bool m_assinatura = false;
    bool m_existe = false;
    QString m_erro;
    QString m_problema;
};
