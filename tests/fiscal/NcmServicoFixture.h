#pragma once
// What the NCM synchronisation tests share: installation settings of their own (the service account
// and a one-second timeout), a loopback HTTP server that answers what the test scripts (or nothing,
// or half an answer), and the real erp-fiscal-ws started as a process on a free port.
#include "PluginFixture.h"
#include "ServicoRoteirizado.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>

struct NcmServicoTest : PluginTest {
    QString settings = dir.filePath(QStringLiteral("classificacao_fiscal.ini"));

    NcmServicoTest()
    {
        qputenv("ERP_SETTINGS", settings.toLocal8Bit());
        Conta(QStringLiteral("TavrinelDesktopApplication"), QStringLiteral("s3nha, com vírgula"));
        Ajuste(QStringLiteral("fiscal_service/timeout_seconds"), 1);
        exec(QStringLiteral("insert into kelba.config_kelba (id_config, url_base_webservice_fiscal) values (1, null)"));
    }
    ~NcmServicoTest() override { qunsetenv("ERP_SETTINGS"); }

    void Conta(const QString& usuario, const QString& senha)
    {
        Ajuste(QStringLiteral("fiscal_service/user"), usuario);
        Ajuste(QStringLiteral("fiscal_service/password"), senha);
    }
    void Ajuste(const QString& chave, const QVariant& valor)
    {
        QSettings s(settings, QSettings::IniFormat);
        s.setValue(chave, valor);
    }
    void Endereco(const QString& url)
    {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("update kelba.config_kelba set url_base_webservice_fiscal = :url"));
        q.ParamByName(QStringLiteral("url")).SetAsString(url);
        q.ExecSQL();
    }
    int Linhas() { return scalar(QStringLiteral("select count(*) from kelba_fis.ncm_ws")).toInt(); }
    QString Coluna(const QString& coluna, const QString& ncm)
    {
        return scalar(QStringLiteral("select %1 from kelba_fis.ncm_ws where ncm = '%2'").arg(coluna, ncm));
    }
};

// The real service on a free loopback port, serving `tabela` to two accounts: TavrinelDesktopApplication
// (password "s3nha, com vírgula", with the NCM right) and "SemDireito" (password "x", without it).
class ServicoFiscal {
public:
    ServicoFiscal(const QString& pasta, const QString& tabela, const QString& momento = {})
    {
        const QString contas = pasta + QStringLiteral("/contas.ini");
        Roda({QStringLiteral("account"), contas, QStringLiteral("TavrinelDesktopApplication")}, "s3nha, com vírgula\n");
        Roda({QStringLiteral("account"), contas, QStringLiteral("SemDireito"), QStringLiteral("--no-ncm")}, "x");
        QStringList args{QStringLiteral("serve"), QStringLiteral("--table"), tabela, QStringLiteral("--accounts"), contas};
        if (!momento.isEmpty())
            args << QStringLiteral("--moment") << momento;
        processo_.start(QStringLiteral(ERP_FISCAL_WS), args);
        // Its first line comes after the accounts' dummy hash and the table are ready.
        while (!processo_.canReadLine() && processo_.waitForReadyRead(60000)) {
        }
        url_ = QString::fromUtf8(processo_.readLine()).trimmed();
        saida_ = QString::fromUtf8(processo_.readAllStandardOutput());
    }
    ~ServicoFiscal()
    {
        processo_.kill();
        processo_.waitForFinished();
    }
    QString url() const { return url_; }
    // What it said after its address: what the reader kept and skipped.
    QString saida()
    {
        processo_.waitForReadyRead(200);
        return saida_ + QString::fromUtf8(processo_.readAllStandardOutput());
    }

private:
    static void Roda(const QStringList& args, const QByteArray& entrada)
    {
        QProcess p;
        p.start(QStringLiteral(ERP_FISCAL_WS), args);
        p.write(entrada);
        p.closeWriteChannel();
        p.waitForFinished();
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QProcess processo_;
    QString url_;
    QString saida_;
};
