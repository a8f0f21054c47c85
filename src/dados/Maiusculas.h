#pragma once
// Input rule of the login and registry fields: every letter typed is turned into upper case,
// one character for one (a letter with no single upper-case form stays as it is).
#include <QValidator>

class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texto, int &) const override
    {
        for (QChar &c : texto)
            c = c.toUpper();
        return Acceptable;
    }
};
