#include "InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace InstallationSettings {

QString FilePath()
{
    const QString fromEnvironment = qEnvironmentVariable("ERP_SETTINGS");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("classificacao_fiscal.ini"));
}

QString RolePassword()
{
    const QSettings settings(FilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("database/role_password")).toString();
}

}  // namespace InstallationSettings
