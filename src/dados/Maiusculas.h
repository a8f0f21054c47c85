#pragma once
// Input rule of the login and registry fields: every letter typed is turned into upper case,
// one character for one. A letter whose upper case has no Windows-1252 form (µ) or is no single
// character (ß) stays as it is, as the database could not hold it otherwise.
#include "dados/uDM.h"

#include <QValidator>

class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texto, int &) const override
    {
        for (QChar &c : texto) {
            const QChar m = c.toUpper();
            if (m != c && CaractereForaWin1252(QString(m)).isEmpty())
                c = m;
        }
        return Acceptable;
    }
};
