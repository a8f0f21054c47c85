#pragma once
// A recorded seal used again from the seal history: its text or its stamp picture put on the
// clipboard again, or its stamp printed again at the calibrated place, through the same delivery
// code as the seal commands (JanelaSelo: the main window). No seal is drawn, no act is recorded
// and the stock is not touched. The clerk is asked first; what was done goes into the log.
#include "dados/ConsultaRastro.h"
#include "selo/ComandosSelo.h"

#include <QString>

enum class ReusoSelo { Texto, Imagem, ImpressaoLivro, ImpressaoCertidao };

namespace TextosReuso {
inline const QString Titulo = QStringLiteral("Consulta de selos");
}

// The question asked before the reuse, for the seal's display form.
QString PerguntaReuso(ReusoSelo modo, const QString &seloExibicao);

// Asks, then delivers. True when the seal was delivered; false on the clerk's no (nothing done,
// nothing logged), a print window closed without printing, or a clipboard that refused the
// picture (reported as any error).
bool ReusaSelo(JanelaSelo &janela, ReusoSelo modo, const AtoRegistrado &ato);
