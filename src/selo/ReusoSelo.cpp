/*
 * Asks the clerk before a recorded seal is used again, then delivers it through JanelaSelo and
 * logs the outcome. PerguntaReuso builds the question for the seal's display form. ReusaSelo shows
 * that question and acts only on an 'S' answer. It then branches by mode: the clipboard text and
 * the printer get the raw seal text, while the stamp picture is drawn from the display form.
 */
#include "selo/ReusoSelo.h"

#include "selo/texto/SeloTexto.h"
#include "ui/Diario.h"
#include "ui/ErroGeral.h"
#include "ui/uDispMsg.h"

// Each mode's question ends with the same notice that no new seal is drawn; a value outside the
// four modes gives an empty text.
QString PerguntaReuso(ReusoSelo modo, const QString &seloExibicao)
{
    const QString nenhumNovo = QStringLiteral("Nenhum selo novo será gerado.");
    switch (modo) {
    case ReusoSelo::Texto:
        return QStringLiteral("Copiar de novo para a área de transferência o texto do selo %1?\r\r").arg(seloExibicao)
               + nenhumNovo;
    case ReusoSelo::Imagem:
        return QStringLiteral("Copiar de novo para a área de transferência a imagem do selo %1?\r\r").arg(seloExibicao)
               + nenhumNovo;
    case ReusoSelo::ImpressaoLivro:
        return QStringLiteral("Imprimir de novo o selo %1 no livro?\r\rPonha a folha na impressora, na posição correta. ")
                   .arg(seloExibicao)
               + nenhumNovo;
    case ReusoSelo::ImpressaoCertidao:
        return QStringLiteral("Imprimir de novo o selo %1 na certidão?\r\rPonha a folha na impressora, na posição correta. ")
                   .arg(seloExibicao)
               + nenhumNovo;
    }
    return {};
}

bool ReusaSelo(JanelaSelo &janela, ReusoSelo modo, const AtoRegistrado &ato)
{
    const QString bruto = ato.SeloBruto();
    const QString exibicao = FormataSelo(bruto);
    // Any answer other than 'S' returns false before anything is delivered or logged.
    if (DisplayMsg(PerguntaReuso(modo, exibicao), TextosReuso::Titulo, 2, QString(), false) != QLatin1Char('S'))
        return false;
    // The log names the seal and its act's record, as the seal commands do.
    const QString selo = QStringLiteral("selo %1 (registro %2)").arg(exibicao).arg(ato.id);
    const QString origem = QStringLiteral(", pela consulta de selos");
    switch (modo) {
    case ReusoSelo::Texto:
        PoeTextoSeloNaAreaTransferencia(bruto);
        Diario::Escreve(selo + QStringLiteral(" copiado de novo na área de transferência (texto)") + origem);
        return true;
    case ReusoSelo::Imagem:
        // The picture alone, as after a certificate: the caption above the main window's preview
        // would name a kind of document the row does not record.
        janela.defineTextoTraslado(QString());
        // When GeraImagemSelo raises, ExecutaComRelatorio reports it and returns false. The
        // failure is then logged with the seal and its record, and the reuse counts as not done.
        if (!ExecutaComRelatorio([&] { janela.GeraImagemSelo(exibicao); })) {
            Diario::Escreve(selo + QStringLiteral(": a imagem não chegou à área de transferência") + origem);
            return false;
        }
        Diario::Escreve(selo + QStringLiteral(" copiado de novo na área de transferência (imagem)") + origem);
        return true;
    case ReusoSelo::ImpressaoLivro:
    case ReusoSelo::ImpressaoCertidao: {
        const bool cert = modo == ReusoSelo::ImpressaoCertidao;
        const QString onde = cert ? QStringLiteral("na certidão") : QStringLiteral("no livro");
        // A print window closed without printing gives false. The position is still reset to its
        // preset and the attempt is still logged, so both outcomes leave a log line.
        const bool impresso = janela.ImprimeSelo(cert, bruto);
        // As after a seal command: the kind's position is its chosen preset again.
        cert ? janela.RG_LocalPrnCertClick() : janela.RG_LocalPrnLivroClick();
        Diario::Escreve(selo
                        + (impresso ? QStringLiteral(" impresso de novo ") + onde
                                    : QStringLiteral(": nova impressão ") + onde + QStringLiteral(" não feita"))
                        + origem);
        return impresso;
    }
    }
    // Reached only by a mode value outside the four cases.
    return false;
}
