#pragma once
// The service's accounts: a settings file (mode 0600) with one group per user, holding the password
// only as a slow salted hash and whether the account may read the NCM rows.
//   [TavrinelDesktopApplication]
//   password=pbkdf2-sha256$...
//   ncm=true
#include <QHash>
#include <QString>

class Contas {
public:
    enum class Acesso { Recusado, SemDireito, Permitido };

    explicit Contas(const QString& arquivo);
    // The value of an Authorization header ("Basic base64(user:password)"). An unknown user takes as
    // long to refuse as a wrong password.
    Acesso Verifica(const QString& autorizacao) const;

    // Adds or replaces an account in the file, which only its owner may read or write.
    static void Grava(const QString& arquivo, const QString& usuario, const QString& senha, bool ncm);

private:
    struct Conta {
        QString hash;
        bool ncm = false;
    };
    QHash<QString, Conta> contas_;
    QString hashFicticio_;
};
