// The two forms of a seal's text and the rules of the act fields.
#include "selo/texto/SeloTexto.h"

#include "dados/uDM.h"
#include "ui/Utilitarios.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QValidator>

QString FormataSelo(const QString &selo)
{
    QString s = RemoveCaractere(QLatin1Char(' '), selo);
    s = RemoveCaractere(QLatin1Char('-'), s);
    s = RemoveCaractere(QLatin1Char('|'), s);
    if (s.size() == 8)
        return s.mid(0, 3) + QLatin1Char('-') + s.mid(3, 5);
    return s.mid(0, 4) + QLatin1Char('-') + s.mid(4, 5) + QLatin1Char(' ') + s.mid(9, 3);
}

QString TipoDoAto(const QString &descricao)
{
    // The act types the stock reports to the inspectorate, by the act itself: a list position
    // would shift as soon as the office adds an act that sorts before one of these.
    static const QString tipos[] = {QStringLiteral("Escritura"), QStringLiteral("Procuração"),
                                    QStringLiteral("Testamento")};
    const QString d = descricao.trimmed();
    for (const QString &t : tipos) {
        if (d.compare(t, Qt::CaseInsensitive) == 0)
            return t;
    }
    return QString();
}

QString CodigoCobranca(int indice)
{
    switch (indice) {
    case 0:
        return QStringLiteral("CC");
    case 1:
        return QStringLiteral("JG");
    case 2:
        return QStringLiteral("SC");
    case 3:
        return QStringLiteral("NH");
    default:
        return QString();
    }
}

namespace {

enum class Regra { Livro, Folha, Termo };

// The character as the field keeps it, or a null QChar when the field refuses it.
QChar Admite(Regra regra, QChar c)
{
    switch (regra) {
    case Regra::Livro: {
        // Any character one can type that the database can store (Windows-1252), none of the
        // control characters a paste may carry; upper-cased one character for one, unless the
        // upper case leaves Windows-1252 ("µ" stays "µ").
        if (!c.isPrint() || !CaractereForaWin1252(QString(c)).isEmpty())
            return QChar();
        const QChar maiuscula = c.toUpper();
        return CaractereForaWin1252(QString(maiuscula)).isEmpty() ? maiuscula : c;
    }
    case Regra::Folha:
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c;
        if (c == QLatin1Char('V') || c == QLatin1Char('v'))
            return QLatin1Char('V');
        return QChar();
    case Regra::Termo:
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return c;
        return QChar();
    }
    return QChar();
}

QString Filtra(Regra regra, const QString &texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (QChar c : texto) {
        const QChar admitido = Admite(regra, c);
        if (!admitido.isNull())
            saida.append(admitido);
    }
    return saida;
}

// Safety net for text that arrives without a key press (an input method, a drop, setText):
// refused characters refuse the whole change, the rest is put in the field's form.
class ValidadorCampo : public QValidator {
public:
    ValidadorCampo(Regra regra, QObject *pai) : QValidator(pai), regra(regra) {}

    State validate(QString &entrada, int &) const override
    {
        const QString filtrado = Filtra(regra, entrada);
        if (filtrado.size() != entrada.size())
            return Invalid;
        entrada = filtrado;
        return Acceptable;
    }

private:
    Regra regra;
};

// Typed and pasted text: each character is taken or discarded on its own, as if typed one by
// one, and a character the field changes (v, lower case) goes in changed; the field's own
// editing (backspace, selection, undo, copy) stays as it is.
class FiltroCampo : public QObject {
public:
    FiltroCampo(Regra regra, QLineEdit *campo) : QObject(campo), regra(regra), campo(campo) {}

    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::ContextMenu)
            return false;
        // While the field is being destroyed it is no longer a QLineEdit (events still reach
        // it from ~QWidget): leave it alone then.
        if (alvo != campo || !qobject_cast<QLineEdit *>(alvo) || campo->isReadOnly())
            return false;
        if (evento->type() == QEvent::KeyPress)
            return Tecla(static_cast<QKeyEvent *>(evento));
        if (evento->type() == QEvent::ContextMenu)
            return Menu(static_cast<QContextMenuEvent *>(evento));
        return false;
    }

private:
    bool Tecla(QKeyEvent *tecla)
    {
        if (tecla == QKeySequence::Paste) {
            Cola();
            return true;
        }
        const QString texto = tecla->text();
        if (texto.isEmpty())
            return false;
        // Shortcuts (undo, copy, select all) are the field's own; Ctrl+Alt is AltGr on Windows
        // and types characters.
        const Qt::KeyboardModifiers mod = tecla->modifiers();
        if ((mod & (Qt::ControlModifier | Qt::MetaModifier)) && !(mod & Qt::AltModifier))
            return false;
        // Control characters are the field's own keys (backspace, Enter, the editing
        // shortcuts); the field inserts none of them.
        bool controle = true;
        for (QChar c : texto)
            controle = controle && !c.isPrint();
        if (controle)
            return false;
        const QString filtrado = Filtra(regra, texto);
        if (filtrado == texto)
            return false;
        if (!filtrado.isEmpty())
            campo->insert(filtrado);
        return true;
    }

    bool Menu(QContextMenuEvent *evento)
    {
        QMenu *menu = campo->createStandardContextMenu();
        // The field's own paste entry: named in newer Qt, found by its (translated) caption here.
        const QString rotulo = QCoreApplication::translate("QLineEdit", "&Paste");
        QAction *colar = nullptr;
        for (QAction *acao : menu->actions())
            if (acao->objectName() == QLatin1String("edit-paste") || acao->text() == rotulo
                || acao->text().startsWith(rotulo + QLatin1Char('\t')))
                colar = acao;
        if (!colar) {
            delete menu;
            return false;
        }
        QObject::disconnect(colar, &QAction::triggered, campo, nullptr);
        QObject::connect(colar, &QAction::triggered, this, [this] { Cola(); });
        QPointer<QMenu> guarda(menu);
        menu->exec(evento->globalPos());
        delete guarda;
        return true;
    }

    void Cola()
    {
        const QString filtrado = Filtra(regra, QGuiApplication::clipboard()->text());
        if (!filtrado.isEmpty() || campo->hasSelectedText())
            campo->insert(filtrado);
    }

    Regra regra;
    QLineEdit *campo;
};

void Aplica(QLineEdit *campo, Regra regra, int maximo)
{
    campo->setMaxLength(maximo);
    campo->setValidator(new ValidadorCampo(regra, campo));
    campo->installEventFilter(new FiltroCampo(regra, campo));
    if (regra != Regra::Livro)
        campo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

void AplicaRegraLivro(QLineEdit *campo)
{
    Aplica(campo, Regra::Livro, 10);
}

void AplicaRegraFolha(QLineEdit *campo)
{
    Aplica(campo, Regra::Folha, 4);
}

void AplicaRegraTermo(QLineEdit *campo)
{
    Aplica(campo, Regra::Termo, 9);
}
