#include "uCfgResolucao.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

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
    Label1->setGeometry(31, 16, 217, 45);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("Resolução:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(59, 80);
    Label2->adjustSize();
    Resolucao = new CampoInteiro(72, 600, this);
    Resolucao->setObjectName(QStringLiteral("Resolucao"));
    Resolucao->setGeometry(116, 77, 65, 22);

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
