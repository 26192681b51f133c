#pragma once
// Settings of one installation of the module, kept outside the program: a file named by the
// environment variable ERP_SETTINGS, or "classificacao_fiscal.ini" in the host program's folder.
#include <QString>

namespace InstallationSettings {

QString FilePath();
// The password of the database role the library's own connection takes, as the file gives it (in
// double quotes when it has blanks at its ends, a comma or a semicolon). Never shown or logged.
QString RolePassword();

// The account of the fiscal web service (basic authentication). The password is never shown or logged.
QString FiscalServiceUser();
QString FiscalServicePassword();
// How long the fiscal web service may take to answer, in seconds; 30 when not set.
int FiscalServiceTimeoutSeconds();
// The largest answer body read from the fiscal web service, in megabytes; 64 when not set (the
// official table takes a few).
int FiscalServiceMaxAnswerMegabytes();

}  // namespace InstallationSettings
