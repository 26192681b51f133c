#include "Contas.h"

#include "HostDb.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <stdexcept>

Contas::Contas(const QString& arquivo)
    // The password of no one, hashed at the same cost as the accounts' own.
    : hashFicticio_(hostdb::passwordHash(QUuid::createUuid().toString()))
{
    if (!QFileInfo::exists(arquivo))
        throw std::runtime_error(arquivo.toStdString() + ": no such accounts file");
    QSettings settings(arquivo, QSettings::IniFormat);
    for (const QString& usuario : settings.childGroups()) {
        settings.beginGroup(usuario);
        contas_.insert(usuario, {settings.value(QStringLiteral("password")).toString(), settings.value(QStringLiteral("ncm")).toBool()});
        settings.endGroup();
    }
}

Contas::Acesso Contas::Verifica(const QString& autorizacao) const
{
    if (!autorizacao.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive))
        return Acesso::Recusado;
    const QString credenciais = QString::fromUtf8(QByteArray::fromBase64(autorizacao.mid(6).trimmed().toLatin1()));
    const qsizetype doisPontos = credenciais.indexOf(QLatin1Char(':'));
    if (doisPontos < 0)
        return Acesso::Recusado;
    const auto conta = contas_.constFind(credenciais.left(doisPontos));
    const bool existe = conta != contas_.cend() && !conta->hash.isEmpty();
    // An unknown user costs the same check as a known one: the time of the answer tells no names.
    const bool confere = hostdb::passwordMatches(credenciais.mid(doisPontos + 1), existe ? conta->hash : hashFicticio_);
    if (!existe || !confere)
        return Acesso::Recusado;
    return conta->ncm ? Acesso::Permitido : Acesso::SemDireito;
}

void Contas::Grava(const QString& arquivo, const QString& usuario, const QString& senha, bool ncm)
{
    if (usuario.isEmpty() || usuario.contains(QLatin1Char(':')) || usuario.contains(QLatin1Char('/')))
        throw std::runtime_error("a user name must not be empty nor hold ':' or '/'");
    if (senha.isEmpty())
        throw std::runtime_error("no password given");
    // Only its owner may read it: it holds the hashes of the passwords. Created so, and tightened when
    // an older file was readable by others; the settings writer keeps the mode of the file it replaces.
    constexpr QFile::Permissions kSoDoDono = QFile::ReadOwner | QFile::WriteOwner;
    QFile contas(arquivo);
    const bool pronto = contas.exists() ? contas.setPermissions(kSoDoDono) : contas.open(QIODevice::WriteOnly, kSoDoDono);
    contas.close();
    if (!pronto)
        throw std::runtime_error(arquivo.toStdString() + ": cannot write");
    QSettings settings(arquivo, QSettings::IniFormat);
    settings.beginGroup(usuario);
    settings.setValue(QStringLiteral("password"), hostdb::passwordHash(senha));
    settings.setValue(QStringLiteral("ncm"), ncm);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(arquivo.toStdString() + ": cannot write");
}
