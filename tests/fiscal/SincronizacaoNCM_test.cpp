// The NCM synchronisation against loopback services: the merge rules on scripted answers, every
// failure path, and the real erp-fiscal-ws.
#include "NcmServicoFixture.h"
#include "SincronizacaoNCM.h"

#include <QTimer>

namespace {

// One object of a delivery, valid unless the caller passes something else. The formatted code is
// cut from the plain one: 01012100 gives 0101.21.00. One rate is text with a decimal comma and the
// other a JSON number, so each delivery built here exercises both forms. The dates are JSON values
// so that a test can pass null.
QJsonObject Objeto(const QString& ncm, const QString& descricao, const QJsonValue& inicio, const QJsonValue& fim,
                   const QString& momento = QStringLiteral("2024-03-01 10:20:30"))
{
    return {{QStringLiteral("ncm"), ncm},
            {QStringLiteral("ncm_formatado"), ncm.left(4) + '.' + ncm.mid(4, 2) + '.' + ncm.mid(6)},
            {QStringLiteral("descricao"), descricao},
            {QStringLiteral("inicio_vigencia"), inicio},
            {QStringLiteral("fim_vigencia"), fim},
            {QStringLiteral("codigo_situacao_pc_fisica"), QStringLiteral("06")},
            {QStringLiteral("aliquota_pis_fisica"), QStringLiteral("1,65")},
            {QStringLiteral("aliquota_cofins_fisica"), 7.6},
            {QStringLiteral("data_ultima_atualizacao"), momento}};
}

// The body has two levels: result is an array whose elements are themselves arrays of objects, one
// for each entry of the list. An empty list gives an empty result, which is still a readable
// answer.
QByteArray Resposta(const QList<QJsonArray>& entregas)
{
    QJsonArray result;
    for (const QJsonArray& e : entregas)
        result.append(e);
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
}

const QString kPrimeiro = QStringLiteral("01012100");
const QString kSegundo = QStringLiteral("01019000");
const QString kTerceiro = QStringLiteral("02011000");

// The base fixture has already inserted the configuration row when this constructor runs, so
// Endereco has a row to update with the scripted server's address.
struct SincronizacaoNCM : NcmServicoTest {
    ServicoRoteirizado servico;
    TSincronizacaoNCM sincronizacao{nullptr};

    SincronizacaoNCM() { Endereco(servico.url()); }

    // Sets the standing answer and runs one synchronisation to its end, so the caller can check
    // rows and dialogs at once. The scripted server lives on this same thread and can only answer
    // while the call processes events. Entries in primeiras are used up before this answer.
    void Entrega(const QByteArray& corpo)
    {
        servico.resposta = ServicoRoteirizado::Http(200, corpo);
        sincronizacao.AtualizaNCMWebService();
    }
};

TEST_F(SincronizacaoNCM, AnEmptyCopyTakesEveryObjectInFullAndTheSameDeliveryAgainWritesNothing)
{
    const QJsonArray dois{Objeto(kPrimeiro, QStringLiteral("Cavalos"), QStringLiteral("2022-04-01 00:00:00"), QJsonValue()),
                          Objeto(kSegundo, QStringLiteral("Outros"), QStringLiteral("2022-04-01 00:00:00"),
                                 QStringLiteral("2024-06-30 00:00:00"))};
    Entrega(Resposta({dois}));
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Linhas(), 2);
    const QStringList colunas{"ncm_formatado", "descricao", "inicio_vigencia", "fim_vigencia", "codigo_situacao_pc_fisica",
                              "aliquota_pis_fisica", "aliquota_cofins_fisica", "data_ultima_atualizacao"};
    QStringList valores;
    for (const QString& c : colunas)
        valores << Coluna(c, kSegundo);
    // Values are compared as the text they read back as: a date at midnight shows no time, one
    // with a time shows it, and rates have a decimal comma whether they came as text or as a
    // number.
    EXPECT_EQ(valores, (QStringList{"0101.90.00", "Outros", "01/04/2022", "30/06/2024", "06", "1,65", "7,6", "01/03/2024 10:20:30"}));
    EXPECT_EQ(Coluna("fim_vigencia", kPrimeiro), "<null>");

    // The copy already holds this delivery: a local change survives it.
    exec(QStringLiteral("update kelba_fis.ncm_ws set aliquota_pis_fisica = 9 where ncm = '01012100'"));
    Entrega(Resposta({dois}));
    EXPECT_EQ(Coluna("aliquota_pis_fisica", kPrimeiro), "9");

    // One object more than the rows of the latest moment: the delivery is written in full.
    QJsonArray tres = dois;
    // The delivery now has three objects against two rows in the copy, all of the same moment.
    tres.append(Objeto(kTerceiro, QStringLiteral("Carnes"), QStringLiteral("2023-01-01 00:00:00"), QJsonValue()));
    Entrega(Resposta({tres}));
    // The 9 planted above is replaced by the delivered 1,65, which shows that the codes already
    // held were written again along with the new one.
    EXPECT_EQ(Coluna("aliquota_pis_fisica", kPrimeiro), "1,65");
    EXPECT_EQ(Linhas(), 3);
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(SincronizacaoNCM, AnExistingCodeKeepsItsDescriptionAndFormatAndNullDatesAreStoredAsTheHostDoes)
{
    exec(QStringLiteral("insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, "
                        "data_ultima_atualizacao) values ('01012100', '01012100', 'Descrição local', "
                        "to_date('01/01/2020', 'dd/mm/yyyy'), to_date('01/01/2021', 'dd/mm/yyyy'), to_date('01/01/2020', 'dd/mm/yyyy'))"));
    Entrega(Resposta({{Objeto(kPrimeiro, QStringLiteral("Descrição do serviço"), QJsonValue(), QJsonValue())}}));
    EXPECT_EQ(Coluna("descricao", kPrimeiro), "Descrição local");
    EXPECT_EQ(Coluna("ncm_formatado", kPrimeiro), "01012100");
    // The two null dates are stored differently: a null start becomes the zero date, 30/12/1899,
    // while a null end clears the column and leaves the code open-ended.
    EXPECT_EQ(Coluna("inicio_vigencia", kPrimeiro), "30/12/1899");
    EXPECT_EQ(Coluna("fim_vigencia", kPrimeiro), "<null>");
    EXPECT_EQ(Coluna("codigo_situacao_pc_fisica", kPrimeiro), "06");
}

// A code added by the run is found again by the same run: its second object edits that row, no other.
TEST_F(SincronizacaoNCM, ACodeRepeatedInOneDeliveryEndsWithItsLastValues)
{
    // This row is not in the delivery. It is there so that an edit landing on the wrong row would
    // show: its end date must still be null afterwards.
    exec(QStringLiteral("insert into kelba_fis.ncm_ws (ncm, descricao, data_ultima_atualizacao) "
                        "values ('02011000', 'Carnes', to_date('01/01/2020', 'dd/mm/yyyy'))"));
    // The first code comes twice, without an end and then with one. Two new codes plus the seeded
    // row make three rows, so the repetition must not add a fourth.
    Entrega(Resposta({{Objeto(kPrimeiro, "Cavalos", QJsonValue(), QJsonValue()),
                       Objeto(kSegundo, "Outros", QJsonValue(), QJsonValue()),
                       Objeto(kPrimeiro, "Cavalos", QJsonValue(), QStringLiteral("2025-01-31 00:00:00"))}}));
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Linhas(), 3);
    EXPECT_EQ(Coluna("fim_vigencia", kPrimeiro), "31/01/2025");
    EXPECT_EQ(Coluna("fim_vigencia", kSegundo), "<null>");
    EXPECT_EQ(Coluna("fim_vigencia", kTerceiro), "<null>");
}

TEST_F(SincronizacaoNCM, AccentedTextArrivesWhetherEscapedOrNot)
{
    // The plain ASCII word is a marker that occurs once in each object, to be replaced in the
    // finished bytes; this way the test decides how the accents are encoded, not the JSON writer.
    const QByteArray corpo = Resposta({{Objeto(kPrimeiro, QStringLiteral("RACAO"), QJsonValue(), QJsonValue()),
                                        Objeto(kSegundo, QStringLiteral("RACAO"), QJsonValue(), QJsonValue())}});
    QByteArray misto = corpo;
    // The first replacement removes the first marker, so the next search finds the second
    // object's. The first code therefore gets the escaped form and the second the UTF-8 bytes.
    misto.replace(misto.indexOf("RACAO"), 5, "Ra\\u00e7\\u00e3o");   // escaped
    misto.replace(misto.indexOf("RACAO"), 5, "Ra\xc3\xa7\xc3\xa3o");   // as UTF-8 bytes
    Entrega(misto);
    EXPECT_EQ(Coluna("descricao", kPrimeiro), QString::fromUtf8("Ração"));
    EXPECT_EQ(Coluna("descricao", kSegundo), QString::fromUtf8("Ração"));
}

TEST_F(SincronizacaoNCM, TheRequestIsAnAuthenticatedJsonGetOnTheServicePath)
{
    // The configured address ends in a slash here, and the request line checked below must still
    // have a single slash before datasnap.
    Endereco(servico.url() + QStringLiteral("/"));
    Entrega(Resposta({}));
    ASSERT_EQ(servico.pedidos.size(), 1);
    const QString pedido = QString::fromUtf8(servico.pedidos.front());
    EXPECT_TRUE(pedido.startsWith("GET /datasnap/rest/TTavrinelFiscal/NCM/atualizados HTTP/1.1\r\n")) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains("Content-Type: application/json\r\n", Qt::CaseInsensitive)) << pedido.toStdString();
    // The password has an accented letter, so the bytes under the base64 matter: user, colon and
    // password are encoded as UTF-8 first.
    const QByteArray credenciais = QString::fromUtf8("TavrinelDesktopApplication:s3nha, com vírgula").toUtf8().toBase64();
    EXPECT_TRUE(pedido.contains("Authorization: Basic " + credenciais + "\r\n", Qt::CaseInsensitive)) << pedido.toStdString();
}

// The installation's credentials go only to the configured scheme, host and port: a redirect there is
// followed (with them), one anywhere else is refused before any request reaches it.
TEST_F(SincronizacaoNCM, ARedirectIsFollowedOnlyWithinTheConfiguredOrigin)
{
    const QByteArray corpo = Resposta({{Objeto(kPrimeiro, "Cavalos", QJsonValue(), QJsonValue())}});
    const QByteArray credenciais = "Authorization: Basic " + QString::fromUtf8("TavrinelDesktopApplication:s3nha, com vírgula").toUtf8().toBase64();
    // The redirect answers the first request only; the second, to /outro, gets the delivery that
    // Entrega sets as the standing answer. That makes two recorded requests, and the second must
    // carry the credentials too.
    servico.primeiras = {ServicoRoteirizado::Http(302, {}, "Location: /outro\r\n")};
    Entrega(corpo);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Linhas(), 1);
    ASSERT_EQ(servico.pedidos.size(), 2);
    EXPECT_TRUE(servico.pedidos[1].startsWith("GET /outro HTTP/1.1\r\n")) << servico.pedidos[1].toStdString();
    EXPECT_TRUE(servico.pedidos[1].contains(credenciais)) << servico.pedidos[1].toStdString();

    // A second server that would deliver a valid table if it were asked, so a redirect wrongly
    // followed would show both in its requests and in the stored rows.
    ServicoRoteirizado outro;
    outro.resposta = ServicoRoteirizado::Http(200, corpo);
    const QString porta = QString::number(QUrl(servico.url()).port());
    // Each target differs from the configured address in one part: the port, the host name, then
    // the scheme. The name localhost is refused although it leads to the same machine, since the
    // host is not the one configured.
    const QString destinos[] = {outro.url() + "/outro", "http://localhost:" + porta + "/outro", "https://127.0.0.1:" + porta + "/outro"};
    for (const QString& destino : destinos) {
        SCOPED_TRACE(destino.toStdString());
        ui::ScriptedDialogs dialogos;
        exec(QStringLiteral("delete from kelba_fis.ncm_ws"));
        // Requests pile up over the rounds, so the list is emptied for the count of 1 below to
        // mean this round's original request alone. For the localhost target that count is the
        // real check, because a followed redirect would come back to this same server.
        servico.pedidos.clear();
        servico.primeiras = {ServicoRoteirizado::Http(302, {}, "Location: " + destino.toUtf8() + "\r\n")};
        sincronizacao.AtualizaNCMWebService();
        ASSERT_EQ(dialogos.texts().size(), 1);
        EXPECT_EQ(dialogos.texts()[0], QStringLiteral("O serviço fiscal em %1/datasnap/rest/TTavrinelFiscal/NCM/atualizados redirecionou o pedido para %2, "
                                                      "fora do endereço configurado: o redirecionamento foi recusado e as credenciais não foram "
                                                      "enviadas para lá. Nada foi gravado; confira a URL Base no Config.")
                                           .arg(servico.url(), destino));
        EXPECT_EQ(servico.pedidos.size(), 1);
        EXPECT_TRUE(outro.pedidos.isEmpty());
        EXPECT_EQ(Linhas(), 0);
    }
}

// An answer larger than the installation's limit is not read to its end, whatever its status and
// whether or not it announces its size; one within the limit is.
TEST_F(SincronizacaoNCM, AnAnswerOverTheSizeLimitIsNotReadAndNothingIsStored)
{
    Ajuste(QStringLiteral("fiscal_service/max_answer_mb"), 1);
    // The size is set through the description; the other members add only a few hundred bytes.
    const auto descrita = [](int tamanho) {
        return Resposta({{Objeto(kPrimeiro, QString(tamanho, QLatin1Char('a')), QJsonValue(), QJsonValue())}});
    };
    // The description alone is 1,126,400 bytes, over the limit whether a megabyte is taken as
    // 1,000,000 or 1,048,576 bytes.
    const QByteArray grande = descrita(1100 * 1024);
    struct Caso {
        const char* nome;
        QByteArray resposta;
    };
    // The first answer gives its length in a header, so the excess can be known beforehand; the
    // second has no length and ends when the connection closes, so it shows only in the bytes
    // received. The third must report the size, not the refused password its status stands for.
    const Caso casos[] = {
        {"size announced", ServicoRoteirizado::Http(200, grande)},
        {"size not announced", "HTTP/1.1 200 X\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + grande},
        {"an error with a large body", ServicoRoteirizado::Http(401, QByteArray(3 * 1024 * 1024, 'x'))},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::ScriptedDialogs dialogos;
        servico.resposta = caso.resposta;
        EXPECT_NO_THROW(sincronizacao.AtualizaNCMWebService());
        EXPECT_EQ(dialogos.texts(),
                  QStringList{QStringLiteral("A resposta do serviço fiscal em %1/datasnap/rest/TTavrinelFiscal/NCM/atualizados passa de 1 MB: a "
                                             "leitura foi interrompida e nada foi gravado. Confira a URL Base no Config ou o limite "
                                             "fiscal_service/max_answer_mb nas configurações da instalação.")
                                  .arg(servico.url())});
        EXPECT_EQ(Linhas(), 0);
    }
    // The limit still applies: 921,600 bytes of description are under 1 MB by either reading and
    // are stored.
    Entrega(descrita(900 * 1024));
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Linhas(), 1);
}

// The service's words on an error are shown as they are, but only their start.
TEST_F(SincronizacaoNCM, AnErrorBodyIsShownCutToItsFirst500Characters)
{
    // The markup must reach the dialog's text unchanged. This string is shorter than 500
    // characters and is expected whole.
    const QString instrucao = QStringLiteral("<h1 style='color:red'>Atualize o sistema</h1><a href='http://x.invalid/'>clique aqui</a>");
    QString longo = instrucao;
    // Padding takes the text to at least 2000 characters, well past the cut, so the second round
    // expects exactly its first 500.
    while (longo.size() < 2000)
        longo += QStringLiteral(" linha de texto");
    for (const QString& corpo : {instrucao, longo}) {
        ui::ScriptedDialogs dialogos;
        servico.resposta = ServicoRoteirizado::Http(500, corpo.toUtf8());
        sincronizacao.AtualizaNCMWebService();
        EXPECT_EQ(dialogos.texts(), QStringList{corpo.left(500)});
    }
}

TEST_F(SincronizacaoNCM, WithoutABaseAddressNoRequestIsSent)
{
    // No value, only blanks and no configuration row at all must give the same warning. The
    // deletion has to come last, because the two updates need a row to act on.
    for (const QString& sql : {QStringLiteral("update kelba.config_kelba set url_base_webservice_fiscal = null"),
                               QStringLiteral("update kelba.config_kelba set url_base_webservice_fiscal = '   '"),
                               QStringLiteral("delete from kelba.config_kelba")}) {
        SCOPED_TRACE(sql.toStdString());
        ui::ScriptedDialogs dialogos;
        exec(sql);
        // A good delivery is waiting, so a request sent by mistake would be recorded and would
        // store a row.
        servico.resposta = ServicoRoteirizado::Http(200, Resposta({{Objeto(kPrimeiro, "Cavalos", QJsonValue(), QJsonValue())}}));
        sincronizacao.AtualizaNCMWebService();
        EXPECT_EQ(dialogos.texts(), QStringList{"É necessário parametrizar a URL Base no Config."});
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].type, ui::mtWarning);
        EXPECT_TRUE(servico.pedidos.isEmpty());
        EXPECT_EQ(Linhas(), 0);
    }
}

// Every way the answer can fail to arrive: a warning, nothing stored, and the caller may still load
// its lists (nothing thrown).
TEST_F(SincronizacaoNCM, AFailedFetchWarnsAndStoresNothing)
{
    // A valid delivery, used for the answer that breaks off: the header announces its full length
    // but half the bytes are sent, so the fault is in the transfer and not in the JSON.
    const QByteArray corpo = Resposta({{Objeto(kPrimeiro, "Cavalos", QJsonValue(), QJsonValue())}});
    struct Caso {
        const char* nome;
        QByteArray resposta;
        QString mensagem;   // the whole text, or the start of it with "..."
    };
    // An error body with words in it is the message, even for a 403; the fixed texts apply when
    // the body is empty or, as in the first case, only blanks and a line break. The empty answer
    // keeps the client waiting until the one-second timeout the base fixture sets.
    const Caso casos[] = {
        {"403 with an empty body", ServicoRoteirizado::Http(403, " \r\n"), "403 : Permissão negada"},
        {"401", ServicoRoteirizado::Http(401, {}, "WWW-Authenticate: Basic realm=\"x\"\r\n"),
         QStringLiteral("O serviço fiscal em %1/datasnap/rest/TTavrinelFiscal/NCM/atualizados recusou o usuário ou a senha (401)...")
             .arg(servico.url())},
        {"an error with the service's own words", ServicoRoteirizado::Http(500, "Banco de dados fora do ar"), "Banco de dados fora do ar"},
        {"403 with a body", ServicoRoteirizado::Http(403, "Conta bloqueada"), "Conta bloqueada"},
        // The error decides, not the words: this one must not be taken for a delivery.
        {"an error whose body reads OK", ServicoRoteirizado::Http(500, "OK"), "OK"},
        {"an error without words", ServicoRoteirizado::Http(503, {}),
         QStringLiteral("O serviço fiscal em %1/datasnap/rest/TTavrinelFiscal/NCM/atualizados respondeu com o erro 503. Nada foi gravado.")
             .arg(servico.url())},
        {"no answer at all", QByteArray(),
         QStringLiteral("O serviço fiscal em %1/datasnap/rest/TTavrinelFiscal/NCM/atualizados não respondeu em 1 segundos...").arg(servico.url())},
        {"a body cut in the middle", ServicoRoteirizado::Http(200, corpo, {}, int(corpo.size() / 2)),
         QStringLiteral("Não foi possível receber a resposta do serviço fiscal em %1/datasnap...").arg(servico.url())},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::ScriptedDialogs dialogos;
        servico.resposta = caso.resposta;
        EXPECT_NO_THROW(sincronizacao.AtualizaNCMWebService());
        // The list must hold one dialog before its first entry is read, so a missing or second
        // warning ends the test here.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].type, ui::mtWarning);
        const QString texto = dialogos.shown()[0].text;
        // A message ending in three dots is compared as a beginning: the dots are cut off and the
        // shown text may go on after that point. The others must match to the last character.
        if (caso.mensagem.endsWith("..."))
            EXPECT_TRUE(texto.startsWith(caso.mensagem.chopped(3))) << texto.toStdString();
        else
            EXPECT_EQ(texto, caso.mensagem);
        EXPECT_EQ(Linhas(), 0);
    }
}

TEST_F(SincronizacaoNCM, ANoServiceAtTheAddressWarnsAndStoresNothing)
{
    // A port with nothing behind it: the server takes a free one from the system, its number is
    // kept, and the end of the block closes the server before the synchronisation tries the
    // address.
    quint16 porta = 0;
    {
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        porta = livre.serverPort();
    }
    Endereco(QStringLiteral("http://127.0.0.1:%1").arg(porta));
    EXPECT_NO_THROW(sincronizacao.AtualizaNCMWebService());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Não foi possível receber a resposta do serviço fiscal")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(Linhas(), 0);
}

// An answer it cannot read: the message, then the error for the application's handler; the rows
// written before the fault stay.
TEST_F(SincronizacaoNCM, AnUnreadableAnswerWarnsThrowsAndKeepsTheRowsBefore)
{
    // The good object goes first in the deliveries below, so its row shows that the merge writes
    // as it goes and does not undo earlier rows on a fault.
    const QJsonObject bom = Objeto(kPrimeiro, "Cavalos", QJsonValue(), QJsonValue());
    QJsonObject dataRuim = Objeto(kSegundo, "Outros", QJsonValue(), QJsonValue());
    dataRuim[QStringLiteral("inicio_vigencia")] = QStringLiteral("01/04/2022");
    QJsonObject aliquotaRuim = Objeto(kSegundo, "Outros", QJsonValue(), QJsonValue());
    aliquotaRuim[QStringLiteral("aliquota_pis_fisica")] = QStringLiteral("um e meio");
    QJsonObject semNcm = Objeto(kSegundo, "Outros", QJsonValue(), QJsonValue());
    semNcm.remove(QStringLiteral("ncm"));
    // Builds a delivery of the good object followed by one with a single member replaced, so the
    // refusal can only come from that member.
    const auto com = [&](const char* membro, const QJsonValue& valor) {
        QJsonObject o = Objeto(kSegundo, "Outros", QJsonValue(), QJsonValue());
        o[QLatin1String(membro)] = valor;
        return Resposta({{bom, o}});
    };
    struct Caso {
        const char* nome;
        QByteArray corpo;
        // The rows left afterwards: 1 where the good object came before the fault, 0 where the
        // body has no readable list to start on.
        int guardadas;
    };
    // Several bad codes are exactly 8 characters long, so a check of the length alone would let
    // them through. The NUL case splits its literal because the digits after the escape would
    // otherwise be read as part of it, and passes the size 8 because the text would else end at
    // the NUL. 2026 is not a leap year, so it has no 29 February. The replacement of the closing
    // brackets puts a bare 5 after the first inner array, which is merged before the 5 is reached.
    const Caso casos[] = {
        // A code is 8 ASCII digits given as text.
        {"a code of 9 digits", com("ncm", "123456789"), 1},
        {"a code of letters", com("ncm", "ABCDEFGH"), 1},
        {"a code with dots", com("ncm", "0101.21.00"), 1},
        {"a code with blanks", com("ncm", " 1012100"), 1},
        {"a code of 5000 characters", com("ncm", QString(5000, QLatin1Char('1'))), 1},
        {"a code of full-width digits", com("ncm", QString::fromUtf8("０１０１２１００")), 1},
        {"a code as a number", com("ncm", 1012100), 1},
        {"a code with a NUL", com("ncm", QString::fromUtf8("0101\0" "210", 8)), 1},
        // A date is a day of the calendar, written exactly so.
        {"a negative year", com("inicio_vigencia", "-001-01-01 00:00:00"), 1},
        {"a date with a remainder", com("inicio_vigencia", "2026-01-01T00:00:00Z+garbage"), 1},
        {"a month with a sign", com("fim_vigencia", "2026-+1-01 00:00:00"), 1},
        {"a day that does not exist", com("data_ultima_atualizacao", "2026-02-29 00:00:00"), 1},
        // A rate is a percentage.
        {"a negative rate", com("aliquota_pis_fisica", "-1,65"), 1},
        {"a rate over 100", com("aliquota_cofins_fisica", 100.01), 1},
        {"not JSON", "<html>Bem-vindo</html>", 0},
        {"an empty body", "", 0},
        {"result not an array", R"({"result": {"ncm": "01012100"}})", 0},
        {"no result", R"({"resultado": []})", 0},
        {"an element of result not an array", Resposta({{bom}}).replace("]]}", "], 5]}"), 1},
        {"an object that is not an object", Resposta({{bom, QJsonValue(5)}}), 1},
        {"a date not yyyy-mm-dd", Resposta({{bom, dataRuim}}), 1},
        {"a rate that is no number", Resposta({{bom, aliquotaRuim}}), 1},
        {"a member missing", Resposta({{bom, semNcm}}), 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::ScriptedDialogs dialogos;
        // The good object's row from the round before must go, or the count below would not show
        // what this round stored.
        exec(QStringLiteral("delete from kelba_fis.ncm_ws"));
        servico.resposta = ServicoRoteirizado::Http(200, caso.corpo);
        // Both signals are required: the exception reaches the caller, and exactly one dialog with
        // the general message has been shown by then.
        EXPECT_THROW(sincronizacao.AtualizaNCMWebService(), std::exception);
        EXPECT_EQ(dialogos.texts(), QStringList{"Erro ao ler o arquivo json."});
        EXPECT_EQ(Linhas(), caso.guardadas);
    }
}

// The edges of what is readable: stored as given.
TEST_F(SincronizacaoNCM, ValuesAtTheEdgesOfTheRulesAreStored)
{
    // 2024 is a leap year, so 29 February exists, here at its last second. The end date has a T
    // between date and time, which is accepted like the blank.
    QJsonObject o = Objeto(kPrimeiro, "Cavalos", QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("2024-03-01T00:00:00"));
    // The two ends of the allowed range, 0 and 100, one as a number and one as text; 100.01 is
    // refused in the test above.
    o[QStringLiteral("aliquota_pis_fisica")] = 0;
    o[QStringLiteral("aliquota_cofins_fisica")] = QStringLiteral("100");
    QJsonObject semAliquota = Objeto(kSegundo, "Outros", QJsonValue(), QJsonValue());
    semAliquota[QStringLiteral("aliquota_pis_fisica")] = QJsonValue();
    Entrega(Resposta({{o, semAliquota}}));
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Coluna("inicio_vigencia", kPrimeiro), "29/02/2024 23:59:59");
    EXPECT_EQ(Coluna("fim_vigencia", kPrimeiro), "01/03/2024");
    EXPECT_EQ(Coluna("aliquota_pis_fisica", kPrimeiro), "0");
    EXPECT_EQ(Coluna("aliquota_cofins_fisica", kPrimeiro), "100");
    // A null rate is stored as null and stays distinct from the rate 0 of the first code.
    EXPECT_EQ(Coluna("aliquota_pis_fisica", kSegundo), "<null>");
}

// The service corrects a delivery without changing its moment or its size: the copy takes the
// corrections. The same answer again still writes nothing.
TEST_F(SincronizacaoNCM, ACorrectedDeliveryWithTheSameMomentAndSizeIsMerged)
{
    const QJsonArray primeira{Objeto(kPrimeiro, "Cavalos", QStringLiteral("2022-04-01 00:00:00"), QJsonValue()),
                              Objeto(kSegundo, "Outros", QStringLiteral("2022-04-01 00:00:00"), QJsonValue())};
    Entrega(Resposta({primeira}));
    // Only the end date and one rate differ from the first delivery; the codes, their number and
    // the moment are the same, so a comparison of moment and count alone would miss the change.
    QJsonObject corrigido = Objeto(kSegundo, "Outros", QStringLiteral("2022-04-01 00:00:00"), QStringLiteral("2025-12-31 00:00:00"));
    corrigido[QStringLiteral("aliquota_pis_fisica")] = QStringLiteral("2,1");
    const QByteArray corrigida = Resposta({{primeira[0], corrigido}});
    Entrega(corrigida);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Coluna("fim_vigencia", kSegundo), "31/12/2025");
    EXPECT_EQ(Coluna("aliquota_pis_fisica", kSegundo), "2,1");

    // A value the service did not send serves as a marker: it would turn back into 2,1 if the
    // repeated answer were written.
    exec(QStringLiteral("update kelba_fis.ncm_ws set aliquota_pis_fisica = 9 where ncm = '01019000'"));
    Entrega(corrigida);
    EXPECT_EQ(Coluna("aliquota_pis_fisica", kSegundo), "9");
}

// Enough objects for the merge to let the window paint between them.
QJsonArray Muitos(int quantos)
{
    QJsonArray objetos;
    // The index is padded to four digits after 1000, so 0 gives 10000000 and 240 gives 10000240.
    // The codes are distinct and ascending for up to 10,000 objects.
    for (int i = 0; i < quantos; ++i)
        objetos.append(Objeto(QStringLiteral("1000%1").arg(i, 4, 10, QLatin1Char('0')), "Item", QJsonValue(), QJsonValue()));
    return objetos;
}

// Another desktop adds a code while the merge runs: writing it again fails in the database. That is
// reported as the database error it is, not as an unreadable answer; the rows before it stay.
TEST_F(SincronizacaoNCM, ADatabaseErrorDuringTheMergeIsNotReportedAsAnUnreadableAnswer)
{
    QTimer outraEstacao;
    // The timer can fire only when the synchronisation processes events, so the other desktop's
    // insert falls into a pause of the merge. It waits for the first stored row, which proves that
    // the merge has begun, and then acts once.
    QObject::connect(&outraEstacao, &QTimer::timeout, [&] {
        if (Linhas() == 0)
            return;   // the answer is still on its way
        outraEstacao.stop();
        exec(QStringLiteral("insert into kelba_fis.ncm_ws (ncm, descricao) values ('10000240', 'De outra estação')"));
    });
    // An interval of 0 fires on each pass of the event loop, so the insert happens at the first
    // pause that finds a row, before the merge gets to code 10000240.
    outraEstacao.start(0);
    servico.resposta = ServicoRoteirizado::Http(200, Resposta({Muitos(250)}));
    EXPECT_THROW(sincronizacao.AtualizaNCMWebService(), db::EDatabaseError);
    // A stopped timer proves that the insert was made, so the error above came from the clash that
    // the test sets up.
    EXPECT_FALSE(outraEstacao.isActive());
    EXPECT_EQ(dialogs.texts(), QStringList());
    // The merge wrote 10000000 to 10000239, which is 240 rows, and the other desktop's row is the
    // last one. Nothing after the clash was written.
    EXPECT_EQ(Linhas(), 241);
}

TEST_F(SincronizacaoNCM, AFailingConfigurationReadReachesTheErrorHandler)
{
    // The quotes make the name with its dot a single table name. With the table gone, reading the
    // base address fails, so the error must come before any request is sent.
    seed("DROP TABLE \"kelba.config_kelba\"");
    EXPECT_THROW(sincronizacao.AtualizaNCMWebService(), db::EDatabaseError);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_TRUE(servico.pedidos.isEmpty());
}

// Against erp-fiscal-ws serving the small federal table.
struct SincronizacaoComServico : NcmServicoTest {
    // Building this member starts the process and waits for its first line, the address, so the
    // constructor below can store it. The moment is fixed so that the stored date can be checked.
    ServicoFiscal servico{dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.csv"), QStringLiteral("2024-03-01 00:00:00")};
    TSincronizacaoNCM sincronizacao{nullptr};

    SincronizacaoComServico()
    {
        Endereco(servico.url());
        // The service's password check is slow on purpose: the client waits long enough for it on a
        // busy machine.
        Ajuste(QStringLiteral("fiscal_service/timeout_seconds"), 120);
    }
};

TEST_F(SincronizacaoComServico, TheFederalTableArrivesAndASecondRunWritesNothing)
{
    // If the service did not start, its address is empty; stopping here keeps the later checks
    // from failing for a misleading reason.
    ASSERT_TRUE(servico.url().startsWith("http://127.0.0.1:")) << servico.url().toStdString();
    sincronizacao.AtualizaNCMWebService();
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(Linhas(), 2);
    EXPECT_EQ(Coluna("descricao", "01051190"), "Aves da espécie Gallus domesticus, vivas. - Outras; de corte");
    EXPECT_EQ(Coluna("ncm_formatado", "01051190"), "0105.11.90");
    EXPECT_EQ(Coluna("fim_vigencia", "01051190"), "30/06/2024");
    EXPECT_EQ(Coluna("fim_vigencia", "01051110"), "<null>");
    EXPECT_EQ(Coluna("data_ultima_atualizacao", "01051110"), "01/03/2024");

    // Both rows get a rate the service does not send. Both must still have it after the second
    // run, so a single rewritten row would bring the count below 2.
    exec(QStringLiteral("update kelba_fis.ncm_ws set aliquota_pis_fisica = 9"));
    sincronizacao.AtualizaNCMWebService();
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kelba_fis.ncm_ws where aliquota_pis_fisica = 9")), "2");
}

TEST_F(SincronizacaoComServico, AWrongPasswordAndAnAccountWithoutTheRightAreRefused)
{
    Conta(QStringLiteral("TavrinelDesktopApplication"), QStringLiteral("outra"));
    sincronizacao.AtualizaNCMWebService();
    // The password is right for this account, so the service knows the user and refuses only the
    // right to the table: a 403 where the wrong password gave a 401.
    Conta(QStringLiteral("SemDireito"), QStringLiteral("x"));
    sincronizacao.AtualizaNCMWebService();
    // Both runs report to the fixture's own dialogs, so the messages stand in the order of the
    // runs.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].contains("recusou o usuário ou a senha (401)")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialogs.texts()[1], "403 : Permissão negada");
    EXPECT_EQ(Linhas(), 0);
}

}  // namespace
