#pragma once
// The program speaks Brazilian Portuguese also where the texts are Qt's own (standard buttons, a
// field's context menu, file and print dialogs), and writes numbers and dates the Brazilian way,
// whatever language the workstation's system is set to.
class QCoreApplication;

// Makes pt_BR the default locale and installs Qt's pt_BR translation on the application (the file is
// read when Qt first asks for one of its texts). Run once, before any window exists. False when the
// translation file is not there (the program then goes on with Qt's English texts).
bool InstalaPortugues(QCoreApplication &app);
