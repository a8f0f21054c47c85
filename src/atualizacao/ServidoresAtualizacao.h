#pragma once
// The update servers: settings of the section [ATUALIZACAO] of Tavolin.ini, never code.
//
//   Servidor1, Porta1, Usuario1, Senha1   the maker's FTP server (port 21)
//   Servidor2, Porta2, Usuario2, Senha2   the second update server (port 8224)
//   Servidor3, Porta3, Usuario3, Senha3   the third update server (port 8224)
//
// A server is a host name, or an address "ftp://", "ftps://" or "https://" (with its own port and
// folder; the port key then does not apply). An empty account means an anonymous login.
#include <QString>

struct ServidorAtualizacao {
    QString host;
    int porta = 21;
    QString usr;
    QString psw;
};

struct ParServidores {
    ServidorAtualizacao primario;
    ServidorAtualizacao secundario;
};

// The pair for a product: "QUELO" or "TAVOLIN" in the name (upper case) gives servers 1 and 2,
// anything else servers 2 and 3. Reads the settings file.
ParServidores ServidoresAtualizacao(const QString &nomeProduto);

// The defaults when the settings file has none.
extern const QString ServidorPadrao1;  // "ftp.nerixsistemas.com.br"
extern const QString ServidorPadrao2;  // "atualiza.nerixsistemas.com.br"
extern const QString ServidorPadrao3;  // "atualiza2.nerixsistemas.com.br"
