#pragma once
// Settings of one installation of the module, kept outside the program: a file named by the
// environment variable ERP_SETTINGS, or "classificacao_fiscal.ini" in the host program's folder.
#include <QString>

namespace InstallationSettings {

QString FilePath();
// The password of the database role the library's own connection takes. Never shown or logged.
QString RolePassword();

}  // namespace InstallationSettings
