#include "selo/ComandosSelo.h"

#include "dados/uDM.h"
#include "dados/uSenhas.h"
#include "estoque/uSelos.h"
#include "plataforma/Erro.h"
#include "selo/texto/SeloTexto.h"
#include "ui/Diario.h"
#include "ui/ErroGeral.h"
#include "ui/uDispMsg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr QChar RespostaSim = QLatin1Char('S');
constexpr QChar RespostaImprime = QLatin1Char('I');

// The seal as the log names it: its display form.
QString Selo(const QString &SeloAtual)
{
    return QStringLiteral("selo ") + FormataSelo(SeloAtual);
}

// The note added to the confirmation question in clipboard mode (line feed before carriage return).
QString NotaAreaTransferencia(const JanelaSelo &janela)
{
    if (!janela.usaAreaTransferencia())
        return QString();
    return QStringLiteral("\n\robs: Esse selo está na área de transferência. Pressione Ctrl+V no seu editor, "
                          "para colá-lo no seu documento.");
}

QString PerguntaConfirmacao(const QString &inicio, const JanelaSelo &janela, const QString &selo)
{
    return inicio + FormataSelo(selo) + QStringLiteral(".") + NotaAreaTransferencia(janela)
           + QStringLiteral("\n\r\n\rConfirma o ato?");
}

bool PerguntaSimNao(const QString &texto, const QString &titulo)
{
    return DisplayMsg(texto, titulo, 2, QString(), false) == RespostaSim;
}

bool PerguntaImprime()
{
    return DisplayMsg(QStringLiteral("Ponha a folha na impressora, na posição correta.\r\rImprime o selo?"),
                      QStringLiteral("Selo eletrônico"), 4, QStringLiteral("~I&Imprime~C&Cancela"), false)
           == RespostaImprime;
}

// A command may start only for a logged-in clerk whose act the database can hold; nothing is
// drawn from the stock otherwise.
bool PodeGerar(JanelaSelo &janela)
{
    if (!janela.confereLogin())
        return false;
    const QString problema = ConfereCamposAto(janela);
    if (problema.isEmpty())
        return true;
    Aviso(problema, true);
    return false;
}

// The seal drawn and still waiting for the clerk's confirmation. Should the process end on the
// way without returning here (the X server gone: the toolkit then ends the program with exit()),
// it is handed back at exit instead of staying reserved.
QString seloPendente;
QString usuarioPendente;

void DevolvePendente()
{
    if (seloPendente.isEmpty())
        return;
    const QString selo = std::exchange(seloPendente, QString());
    if (CancelaSelo(selo, usuarioPendente))
        Diario::Escreve(Selo(selo) + QStringLiteral(" devolvido ao estoque: o programa terminou antes da resposta"));
    else
        Diario::Escreve(QStringLiteral("falha na biblioteca de selos: o ") + Selo(selo)
                        + QStringLiteral(" não pôde ser devolvido ao estoque no fim do programa"));
}

class Pendente {
public:
    explicit Pendente(const QString &selo)
    {
        static const bool registrado = (std::atexit(DevolvePendente), true);
        Q_UNUSED(registrado);
        seloPendente = selo;
        usuarioPendente = UsuarioLogado;
    }
    ~Pendente() { seloPendente.clear(); }
    Pendente(const Pendente &) = delete;
    Pendente &operator=(const Pendente &) = delete;
};

bool PerguntaConfirma(const QString &inicio, JanelaSelo &janela, const QString &SeloAtual)
{
    const Pendente pendente(SeloAtual);
    return PerguntaSimNao(PerguntaConfirmacao(inicio, janela, SeloAtual), QStringLiteral("Selo Eletrônico"));
}

// Takes the next seal. An empty stock has already been reported by ObtemSelo; a library that was
// never loaded is reported here. False when there is no seal to issue.
bool TomaSelo(QString &SeloAtual, bool cert)
{
    SeloAtual = ObtemSelo(UsuarioLogado, TextosSelo::NomeSistema, 0);
    if (!SeloAtual.isEmpty()) {
        Diario::Escreve(Selo(SeloAtual) + QStringLiteral(" tirado do estoque para ")
                        + (cert ? QStringLiteral("certidão") : QStringLiteral("livro")));
        return true;
    }
    if (!BibliotecaSelosCarregada()) {
        Diario::Escreve(QStringLiteral("falha na biblioteca de selos: biblioteca não carregada, nenhum selo tirado"));
        Aviso(TextosSelo::BibliotecaAusente, true);
    } else {
        Diario::Escreve(QStringLiteral("nenhum selo tirado: estoque vazio"));
    }
    return false;
}

// The stamp picture for a clipboard delivery. A failure (the clipboard held by another program)
// is reported like any unhandled error; false then.
bool GeraImagem(JanelaSelo &janela, const QString &texto, const QString &SeloAtual)
{
    janela.defineTextoTraslado(texto);
    if (!ExecutaComRelatorio([&] { janela.GeraImagemSelo(FormataSelo(SeloAtual)); }))
        return false;
    Diario::Escreve(Selo(SeloAtual) + QStringLiteral(" entregue na área de transferência (imagem ")
                    + (texto == QLatin1String("TRASLADO") ? QStringLiteral("do traslado)") : QStringLiteral("da certidão)")));
    return true;
}

// Clipboard delivery of a book seal: the text, then on request the traslado picture. The seal
// is on the clipboard as text whatever happens to the picture, so it counts as used.
bool EntregaLivroAreaTransferencia(JanelaSelo &janela, const QString &SeloAtual)
{
    PoeTextoSeloNaAreaTransferencia(SeloAtual);
    Diario::Escreve(Selo(SeloAtual) + QStringLiteral(" entregue na área de transferência (texto)"));
    if (PerguntaSimNao(QStringLiteral("Joga o selo do traslado para a área de transfência?\r\r"
                                      "ATENÇÃO: Só responda sim após colar o selo do livro!"),
                       QStringLiteral("ATENÇÃO - Selo eletrônico")))
        GeraImagem(janela, QStringLiteral("TRASLADO"), SeloAtual);
    return true;
}

// Printer delivery; true when the stamp was printed and the clerk declared the print correct.
// Otherwise `motivo` says why, for the log.
bool EntregaImpressora(JanelaSelo &janela, bool cert, const QString &SeloAtual, QString &motivo)
{
    if (!PerguntaImprime()) {
        motivo = QStringLiteral("impressão cancelada");
        return false;
    }
    if (!janela.ImprimeSelo(cert, SeloAtual)) {
        motivo = QStringLiteral("o selo não foi impresso");
        return false;
    }
    if (!PerguntaSimNao(QStringLiteral("A impressão está correta?"), QStringLiteral("Selo eletrônico"))) {
        motivo = QStringLiteral("impressão declarada incorreta");
        return false;
    }
    Diario::Escreve(Selo(SeloAtual) + (cert ? QStringLiteral(" entregue impresso na certidão")
                                            : QStringLiteral(" entregue impresso no livro")));
    return true;
}

// Why a seal goes back when the clerk did not confirm it.
const QString NaoConfirmado = QStringLiteral("o escrevente não confirmou o ato");

void Conclui(bool usado, JanelaSelo &janela, const QString &SeloAtual, const QString &motivo)
{
    if (usado)
        RegistraAto(janela, SeloAtual);
    else if (CancelaSelo(SeloAtual, UsuarioLogado))
        Diario::Escreve(Selo(SeloAtual) + QStringLiteral(" devolvido ao estoque: ") + motivo);
    else
        Diario::Escreve(QStringLiteral("falha na biblioteca de selos: o ") + Selo(SeloAtual)
                        + QStringLiteral(" não pôde ser devolvido ao estoque (") + motivo + QLatin1Char(')'));
}

// Added to the failed-insert message: the seal was used, so the clerk must not repeat the act.
QString TextoSeloJaUsado(const QString &numero)
{
    return QStringLiteral("\r\rO selo \"") + numero
           + QStringLiteral("\" já foi usado. Não repita o ato, pois outro selo seria gasto: anote o número do selo "
                            "e chame o suporte.");
}

}  // namespace

void PoeTextoSeloNaAreaTransferencia(const QString &SeloAtual)
{
    QGuiApplication::clipboard()->setText(TextosSelo::PrefixoAreaTransferencia + FormataSelo(SeloAtual));
}

QString ConfereCamposAto(const JanelaSelo &janela)
{
    struct Campo {
        QString nome;
        QString texto;
        int maximo;
        bool soDigitos;
    };
    // The columns' sizes; the term is a number column.
    const Campo campos[] = {{QStringLiteral("Livro"), janela.textoLivro().trimmed(), 10, false},
                            {QStringLiteral("Fol"), janela.textoFolha().trimmed(), 4, false},
                            {QStringLiteral("Ato"), janela.textoTermo().trimmed(), 9, true}};
    for (const Campo &c : campos) {
        const QString fora = CaractereForaWin1252(c.texto);
        if (!fora.isEmpty())
            return QStringLiteral("O campo \"%1\" tem o caractere \"%2\", que o banco de dados não aceita.\r"
                                  "Corrija o campo antes de gerar o selo.")
                .arg(c.nome, fora);
        if (c.soDigitos && !std::all_of(c.texto.begin(), c.texto.end(), [](QChar d) {
                return d >= QLatin1Char('0') && d <= QLatin1Char('9');
            }))
            return QStringLiteral("O campo \"Ato\" só aceita números.\rCorrija o campo antes de gerar o selo.");
        if (c.texto.size() > c.maximo)
            return QStringLiteral("O campo \"%1\" tem mais de %2 caracteres.\rCorrija o campo antes de gerar o selo.")
                .arg(c.nome)
                .arg(c.maximo);
    }
    return QString();
}

void SelaLivro(JanelaSelo &janela, QString &SeloAtual)
{
    if (!PodeGerar(janela))
        return;
    janela.escondeTraslado();
    if (TomaSelo(SeloAtual, false)) {
        bool usado = false;
        QString motivo = NaoConfirmado;
        if (PerguntaConfirma(QStringLiteral("Este livro receberá o selo "), janela, SeloAtual)) {
            if (janela.usaAreaTransferencia()) {
                usado = EntregaLivroAreaTransferencia(janela, SeloAtual);
            } else if (EntregaImpressora(janela, false, SeloAtual, motivo)) {
                // The traslado copy goes in the certificate's layout; its outcome does not count.
                if (PerguntaSimNao(QStringLiteral("Imprime o Traslado?"), QStringLiteral("Selo eletrônico")))
                    Diario::Escreve(Selo(SeloAtual)
                                    + (janela.ImprimeSelo(true, SeloAtual) ? QStringLiteral(": traslado impresso")
                                                                           : QStringLiteral(": traslado não impresso")));
                usado = true;
            }
        }
        Conclui(usado, janela, SeloAtual, motivo);
    }
    janela.RG_LocalPrnLivroClick();
}

void SelaCertidao(JanelaSelo &janela, QString &SeloAtual)
{
    if (!PodeGerar(janela))
        return;
    janela.escondeTraslado();
    if (TomaSelo(SeloAtual, true)) {
        bool usado = false;
        QString motivo = NaoConfirmado;
        if (PerguntaConfirma(QStringLiteral("Esta certidão receberá o selo "), janela, SeloAtual)) {
            if (janela.usaAreaTransferencia()) {
                // Nothing reaches the clipboard but the picture: without it the seal is not used.
                usado = GeraImagem(janela, QStringLiteral("CERTIDÃO"), SeloAtual);
                motivo = QStringLiteral("a imagem não chegou à área de transferência");
            } else {
                usado = EntregaImpressora(janela, true, SeloAtual, motivo);
            }
        }
        Conclui(usado, janela, SeloAtual, motivo);
    }
    janela.RG_LocalPrnCertClick();
}

bool RegistraAto(JanelaSelo &janela, const QString &SeloAtual)
{
    if (janela.textoTermo().trimmed().isEmpty())
        janela.defineTextoTermo(QStringLiteral("0"));

    const QString numero = SeloAtual.left(9);
    const QString aleatorio = SeloAtual.mid(10, 3);
    const int ato = janela.atoSelecionado();
    const QString cobranca = CodigoCobranca(janela.cobrancaSelecionada());

    qint32 registro = 0;
    try {
        // The data module exists for the whole run once the start-up has connected.
        TDM &dm = DMConectado();
        const QString termo = janela.textoTermo().trimmed();
        bool numerico = false;
        const qint64 termoNumero = termo.toLongLong(&numerico);
        // One transaction: the record number is drawn inside the insert and the commit checked.
        registro = dm.InsereRastro({numero, aleatorio, UsuarioLogado, QVariant(ato), cobranca,
                                     janela.textoLivro().trimmed(), janela.textoFolha().trimmed(),
                                     numerico ? QVariant(termoNumero) : QVariant(termo)});
    } catch (const std::exception &erro) {
        Diario::Escreve(QStringLiteral("falha no registro do ato do ") + Selo(SeloAtual) + QStringLiteral(": ")
                        + TextoDoErro(erro));
        // The seal is already delivered: a second try would spend another one.
        Aviso(QStringLiteral("Erro na inclusão do ato\r") + TextoDoErro(erro) + TextoSeloJaUsado(numero), true);
        registro = 0;
    }

    if (ConfirmaUsoSelo(numero, aleatorio, UsuarioLogado, registro, janela.textoLivro().trimmed(),
                        janela.textoFolha().trimmed(), janela.textoTermo().trimmed(), QString(), TipoDoAto(janela.descricaoAto()), 0, 0,
                        cobranca)) {
        Diario::Escreve(Selo(SeloAtual) + QStringLiteral(" confirmado, registro ") + QString::number(registro)
                        + (registro == 0 ? QStringLiteral(" (ato não gravado)") : QString()));
        return true;
    }
    Diario::Escreve(QStringLiteral("falha na biblioteca de selos: o ") + Selo(SeloAtual)
                    + QStringLiteral(" não pôde ser confirmado (registro ") + QString::number(registro) + QLatin1Char(')'));
    Aviso(QStringLiteral("O selo \"") + numero
              + QStringLiteral("\" não pôde ser confirmado!\rPor favor, verifique no módulo de controle de selos e na "
                               "tela de \"Atos para CGJ\"!"),
          true);
    return false;
}
