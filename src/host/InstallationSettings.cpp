#include "InstallationSettings.h"

#include "db/Exceptions.h"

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
    const QVariant value = settings.value(QStringLiteral("database/role_password"));
    // Unquoted, a comma makes the value a list, which would reach the database as another password.
    if (value.typeId() == QMetaType::QStringList)
        throw db::EDatabaseError(QStringLiteral("A senha do papel KELBA_USER em %1 contém vírgula: escreva-a entre aspas duplas.")
                                     .arg(FilePath()));
    return value.toString();
}

}  // namespace InstallationSettings
