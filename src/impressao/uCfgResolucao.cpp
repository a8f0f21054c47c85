#include "uCfgResolucao.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

#include "CampoInteiro.h"
#include "Carimbo.h"
#include "config/Configuracao.h"

TFrmResolucao::TFrmResolucao(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmResolucao"));
    GaranteFonteArial();  // and the window's own font where it is missing
    setWindowTitle(QStringLiteral("Resolução do Selo"));
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    setFixedSize(279, 184);

    Label1 = new QLabel(QStringLiteral("Especifique a resolução do celo que será gerado para a área de "
                                       "transferência. O valor padrão é 150."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Resolução:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Resolucao = new CampoInteiro(72, 600, this);
    Resolucao->setObjectName(QStringLiteral("Resolucao"));
    // Under a style sheet the labels would not take the window's font from it: each gets it, so
    // the text is measured and drawn in the same face.
    for (QLabel *rotulo : {Label1, Label2})
        rotulo->setFont(fonte);
    Posiciona();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 184 - 60, 279, 60);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(53, 13, 80, 33);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancela"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(145, 13, 80, 33);
    // Enter presses the button that has the focus, Cancela included.
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(true);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmResolucao::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmResolucao::Posiciona()
{
    // The text keeps its place where the font is Tahoma's width; with a wider face (Tahoma's
    // stand-in on Linux) it takes the window's width, and grows downwards until its last line
    // ("150.") shows, the field's row moving down with it.
    int esquerda = 31;
    int largura = 217;
    if (Label1->heightForWidth(largura) > 45) {
        esquerda = 16;
        largura = 279 - 2 * esquerda;
    }
    const int altura = std::max(45, Label1->heightForWidth(largura));
    Label1->setGeometry(esquerda, 16, largura, altura);
    const int topoCampo = std::max(77, 16 + altura + 6);
    Resolucao->setGeometry(116, topoCampo, 65, 22);
    // "Resolução:" ends a little before the field, however wide the face draws it.
    Label2->adjustSize();
    Label2->move(std::min(59, 116 - 6 - Label2->width()), topoCampo + 3);
}

void TFrmResolucao::showEvent(QShowEvent *e)
{
    // Only when the dialog opens: restoring it from the task bar keeps what was typed.
    if (!e->spontaneous()) {
        Resolucao->defineValor(TConf.ResolucaoSelo);
        Resolucao->selectAll();
    }
    QDialog::showEvent(e);
}

void TFrmResolucao::BitBtn1Click()
{
    // A value outside 72..600 is brought within it; no number counts as 72.
    TConf.ResolucaoSelo = Resolucao->valorLimitado();
    GravaConfiguracao();
    accept();
}

bool MnuResolucaoClick(QWidget *parent)
{
    TFrmResolucao dialogo(parent);
    if (parent) {
        const QRect g = parent->frameGeometry();
        dialogo.move(g.center() - QPoint(dialogo.width() / 2, dialogo.height() / 2));
    }
    return dialogo.exec() == QDialog::Accepted;
}
