// erp-fiscal-ws as a client sees it: who gets what, and the shape of the NCM rows it serves.
#include "NcmServicoFixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

struct Resposta {
    int status = 0;
    QByteArray corpo;
};

Resposta Get(const QString& url, const QByteArray& usuarioSenha)
{
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(url + QStringLiteral("/datasnap/rest/TTavrinelFiscal/NCM/atualizados"))};
    if (!usuarioSenha.isEmpty())
        pedido.setRawHeader("Authorization", "Basic " + usuarioSenha.toBase64());
    QNetworkReply* r = rede.get(pedido);
    QEventLoop espera;
    QObject::connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    QTimer::singleShot(10000, &espera, &QEventLoop::quit);
    espera.exec();
    r->deleteLater();
    return {r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
}

struct ErpFiscalWs : ::testing::Test {
    QTemporaryDir dir;
    ErpFiscalWs() { ui::Application(); }   // the event loop the client waits in
};

TEST_F(ErpFiscalWs, OnlyTheAccountWithTheRightGetsTheRows)
{
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"));
    struct Caso {
        const char* nome;
        QByteArray credenciais;
        int status;
    };
    const Caso casos[] = {
        {"no credentials", {}, 401},
        {"unknown user", "Ninguem:x", 401},
        {"wrong password", "TavrinelDesktopApplication:s3nha", 401},
        {"account without the right", "SemDireito:x", 403},
        {"the desktop application's account", QString::fromUtf8("TavrinelDesktopApplication:s3nha, com vírgula").toUtf8(), 200},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Resposta r = Get(servico.url(), caso.credenciais);
        EXPECT_EQ(r.status, caso.status);
        if (caso.status != 200) {
            EXPECT_EQ(r.corpo, QByteArray());
        }
    }
}

TEST_F(ErpFiscalWs, ServesThe8DigitCodesOfTheTableCleanedWithTheDeliveryMoment)
{
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"), QStringLiteral("2024-03-05 08:30:00"));
    EXPECT_TRUE(servico.saida().contains("skipped 1 (start date not dd/mm/yyyy)")) << servico.saida().toStdString();
    const Resposta r = Get(servico.url(), QString::fromUtf8("TavrinelDesktopApplication:s3nha, com vírgula").toUtf8());
    ASSERT_EQ(r.status, 200);
    const QJsonArray result = QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("result")).toArray();
    ASSERT_EQ(result.size(), 1);
    const QJsonArray objetos = result[0].toArray();
    ASSERT_EQ(objetos.size(), 2);
    EXPECT_EQ(objetos[0].toObject(), (QJsonObject{
                                         {"ncm", "01051110"},
                                         {"ncm_formatado", "0105.11.10"},
                                         {"descricao", "Aves da espécie Gallus domesticus, vivas. - Reprodutoras"},
                                         {"inicio_vigencia", "2022-04-01 00:00:00"},
                                         {"fim_vigencia", QJsonValue::Null},
                                         {"codigo_situacao_pc_fisica", "01"},
                                         {"aliquota_pis_fisica", 1.65},
                                         {"aliquota_cofins_fisica", 7.6},
                                         {"data_ultima_atualizacao", "2024-03-05 08:30:00"},
                                     }));
    EXPECT_EQ(objetos[1].toObject().value("fim_vigencia"), QJsonValue("2024-06-30 00:00:00"));
    EXPECT_EQ(objetos[1].toObject().value("descricao"), QJsonValue("Aves da espécie Gallus domesticus, vivas. - Outras; de corte"));
}

}  // namespace
