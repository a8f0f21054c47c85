#include "dados/uSenhas.h"

#include "plataforma/Erro.h"
#include "ui/Diario.h"
#include "ui/ErroGeral.h"
#include "dados/Maiusculas.h"
#include "dados/SenhaHash.h"
#include "dados/uDM.h"
#include "ui/uDispMsg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlRecord>
#include <QVBoxLayout>

QString UsuarioLogado;

namespace {
// Every line of the workstation's log names the clerk logged in when it was written.
[[maybe_unused]] const bool usuarioNoDiario = (Diario::DefineFonteUsuario([] { return UsuarioLogado; }), true);
}  // namespace

namespace {

// The database compared texts ignoring trailing blanks; a plain password keeps that rule.
QString SemBrancosFinais(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The picture on the left: a padlock.
QPixmap Cadeado()
{
    QPixmap pm(48, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 5));
    p.drawArc(QRectF(10, 4, 28, 34), 0, 180 * 16);
    p.drawLine(QPointF(10, 21), QPointF(10, 30));
    p.drawLine(QPointF(38, 21), QPointF(38, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 150, 30));
    p.drawRoundedRect(QRectF(4, 28, 40, 32), 4, 4);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QRectF(20, 38, 8, 8));
    p.drawRect(QRectF(22.5, 44, 3, 9));
    return pm;
}

}  // namespace

bool ConfereLogin(const QString &login, const QString &senha, QString *nome)
{
    if (!DM)
        throw Erro(QStringLiteral("Não há conexão com o banco de dados."));
    // The login field takes more characters than the column holds: compare as a longer text
    // instead of letting the parameter take the column's size.
    // No login can hold a character outside Windows-1252: it matches nobody.
    if (!CaractereForaWin1252(login).isEmpty())
        return false;
    DM->OpenSQL(DM->SQL_Tmp,
                QStringLiteral("select ID, %1, %2, %3 from usuarios where login = %4")
                    .arg(ColunaTexto(QStringLiteral("NOME")), ColunaTexto(QStringLiteral("LOGIN")),
                         ColunaTexto(QStringLiteral("SENHA")), ValorTexto()),
                {login});
    struct Linha {
        QVariant id;
        QString nome;
        QVariant senha;
    };
    QList<Linha> linhas;
    const QSqlRecord r = DM->SQL_Tmp.record();
    const int cId = r.indexOf(QStringLiteral("ID")), cNome = r.indexOf(QStringLiteral("Nome")),
              cSenha = r.indexOf(QStringLiteral("Senha"));
    while (DM->SQL_Tmp.next())
        linhas.append({DM->SQL_Tmp.value(cId), DM->SQL_Tmp.value(cNome).toString(), DM->SQL_Tmp.value(cSenha)});
    DM->SQL_Tmp.finish();

    for (const Linha &l : linhas) {
        if (l.senha.isNull())
            continue;
        // A char column hands the text back padded with blanks; a hash never ends in one.
        const QString armazenada = SemBrancosFinais(l.senha.toString());
        if (EhHashSenha(armazenada)) {
            if (!ConfereHashSenha(senha, armazenada))
                continue;
        } else {
            // An older database keeps the password in the clear: accept it this once and store
            // it hashed from now on.
            if (SemBrancosFinais(armazenada) != SemBrancosFinais(senha))
                continue;
            // An older SENHA column may be too narrow for the hash: the clerk still gets in, and
            // the password stays as it was until the column is widened (db/README.md).
            // Old tables repeat ids (0 for every user): only the row whose login and password were
            // just checked is rewritten.
            try {
                DM->ExecSQL(QStringLiteral("update usuarios set senha = %1 where id = ? and login = %1 and senha = %1")
                                .arg(ValorTexto()),
                            {GeraHashSenha(SemBrancosFinais(senha)), l.id, login, armazenada});
            } catch (const Erro &) {
            }
        }
        if (nome)
            *nome = l.nome;
        return true;
    }
    return false;
}

TFrmSenha::TFrmSenha(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmSenha"));
    setWindowTitle(QStringLiteral("Tavolin - Senha de Acesso"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *figura = new QLabel(this);
    figura->setObjectName(QStringLiteral("Imagem"));
    figura->setPixmap(Cadeado());
    figura->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    LblTit = new QLabel(QStringLiteral("Digite seu nome e senha para acessar o sistema"), this);
    LblTit->setObjectName(QStringLiteral("LblTit"));
    QFont negrito = LblTit->font();
    negrito.setBold(true);
    LblTit->setFont(negrito);

    ED_Usuario = new QLineEdit(this);
    ED_Usuario->setObjectName(QStringLiteral("ED_Usuario"));
    ED_Usuario->setMaxLength(30);
    ED_Usuario->setValidator(new Maiusculas(ED_Usuario));
    auto *lblUsuario = new QLabel(QStringLiteral("&Usuário:"), this);
    lblUsuario->setObjectName(QStringLiteral("LblUsuario"));
    lblUsuario->setBuddy(ED_Usuario);

    ED_Senha = new QLineEdit(this);
    ED_Senha->setObjectName(QStringLiteral("ED_Senha"));
    ED_Senha->setMaxLength(15);
    ED_Senha->setEchoMode(QLineEdit::Password);
    ED_Senha->setValidator(new Maiusculas(ED_Senha));
    auto *lblSenha = new QLabel(QStringLiteral("&Senha:"), this);
    lblSenha->setObjectName(QStringLiteral("LblSenha"));
    lblSenha->setBuddy(ED_Senha);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));

    auto *campos = new QGridLayout;
    campos->addWidget(lblUsuario, 0, 0);
    campos->addWidget(ED_Usuario, 0, 1);
    campos->addWidget(lblSenha, 1, 0);
    campos->addWidget(ED_Senha, 1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnSair);
    auto *direita = new QVBoxLayout;
    direita->addWidget(LblTit);
    direita->addLayout(campos);
    direita->addStretch();
    direita->addLayout(botoes);
    auto *geral = new QHBoxLayout(this);
    geral->addWidget(figura);
    geral->addLayout(direita, 1);
    geral->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmSenha::BtnOkClick);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmSenha::BtnSairClick);
}

void TFrmSenha::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // A restore from minimized also sends a (spontaneous) show event; only opening the dialog
    // starts it afresh, so typed texts survive a minimize.
    if (!evento->spontaneous())
        FormShow();
}

void TFrmSenha::FormShow()
{
    ComSenha = false;
    setWindowTitle(QStringLiteral("Tavolin - Senha de Acesso"));
    LblTit->setText(QStringLiteral("Digite seu nome e senha para acessar o sistema"));
    QPalette pal = LblTit->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    LblTit->setPalette(pal);
    repaint();
    ED_Usuario->clear();
    ED_Senha->clear();
    ED_Usuario->setFocus();
}

void TFrmSenha::BtnOkClick()
{
    // Enter after the login name leads to the password; only there does it run the check.
    if (focusWidget() == ED_Usuario) {
        ED_Senha->setFocus();
        return;
    }
    ComSenha = false;
    QString nome;
    bool achou = false;
    try {
        achou = ConfereLogin(ED_Usuario->text().trimmed(), ED_Senha->text().trimmed(), &nome);
    } catch (const std::exception &e) {
        MostraErroGeral(e);
        return;
    }
    if (achou) {
        ComSenha = true;
        UsuarioLogado = nome.left(30);
        Diario::Escreve(QStringLiteral("entrada no sistema"));
        accept();
        return;
    }
    Aviso(QStringLiteral("Usuário e senha não combinam!"), false);
    ED_Usuario->setFocus();
}

void TFrmSenha::BtnSairClick()
{
    const QChar resposta = DisplayMsg(QStringLiteral("Nenhuma senha foi digitada!\rDeseja sair do sistema agora?"),
                                      QStringLiteral("BRAVIK"), 2, QString(), false);
    if (resposta.unicode() == 83) {
        ComSenha = false;
        QDialog::reject();
    }
}

void TFrmSenha::reject() { BtnSairClick(); }
