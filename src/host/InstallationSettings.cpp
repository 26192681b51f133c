/*
 * Reads the settings from one INI file, keeping nothing between calls: each getter builds its own
 * QSettings. Texts go through Text, which throws on a value split by commas; limits go through
 * Positive, which falls back to a standard.
 */
#include "InstallationSettings.h"

#include "db/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace InstallationSettings {

// An empty variable counts as unset. The file's existence is not checked here.
QString FilePath()
{
    const QString fromEnvironment = qEnvironmentVariable("ERP_SETTINGS");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("classificacao_fiscal.ini"));
}

namespace {

// Unquoted, a comma makes the value a list, which would reach its reader as another text.
QString Text(const QString& key, const QString& what)
{
    const QSettings settings(FilePath(), QSettings::IniFormat);
    const QVariant value = settings.value(key);
    // QSettings reads ab,cd as a list of two, whose toString would be empty. The error names the
    // setting and the file, never the value.
    if (value.typeId() == QMetaType::QStringList)
        throw db::EDatabaseError(QStringLiteral("%1 em %2 contém vírgula: escreva-a entre aspas duplas.").arg(what, FilePath()));
    // A missing key gives an empty text, not an error.
    return value.toString();
}

}  // namespace

QString RolePassword()
{
    return Text(QStringLiteral("database/role_password"), QStringLiteral("A senha do papel KELBA_USER"));
}

QString FiscalServiceUser()
{
    return Text(QStringLiteral("fiscal_service/user"), QStringLiteral("O usuário do serviço fiscal"));
}

QString FiscalServicePassword()
{
    return Text(QStringLiteral("fiscal_service/password"), QStringLiteral("A senha do serviço fiscal"));
}

namespace {

// A positive whole number, or `standard` when absent or not one.
int Positive(const QString& key, int standard)
{
    const QSettings settings(FilePath(), QSettings::IniFormat);
    bool ok = false;
    // "90" gives 90; "0", "-5" and "abc" give the standard.
    const int value = settings.value(key).toInt(&ok);
    return ok && value > 0 ? value : standard;
}

}  // namespace

int FiscalServiceTimeoutSeconds() { return Positive(QStringLiteral("fiscal_service/timeout_seconds"), 30); }

int FiscalServiceMaxAnswerMegabytes() { return Positive(QStringLiteral("fiscal_service/max_answer_mb"), 64); }

}  // namespace InstallationSettings
