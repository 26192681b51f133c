/*
 * Fetches the updated NCM entries from the installation's fiscal service and merges them into the
 * local copy. AtualizaNCMWebService first calls BuscaNCMAtualizados, which reads the base URL,
 * sends the request and waits for the answer, and goes on to GravaNCMWebService when the status
 * comes back as "OK". The saving step compares the answer with the latest moment already held,
 * then hands each object to NcmCopiaLocal through the shared query Q_NCM_WS. Failures are shown to
 * the user where they occur; those while reading or saving the answer are also thrown on to the
 * caller.
 */
#include "SincronizacaoNCM.h"

#include "NcmCopiaLocal.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "db/sqlite/Connection.h"
#include "host/InstallationSettings.h"
#include "host/Traducao.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TCursorGuard.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

const QString kCaminho = QStringLiteral("/datasnap/rest/TTavrinelFiscal/NCM/atualizados");

void Aviso(const QString& texto) { ui::MessageDlg(texto, ui::mtWarning, ui::mbOK); }

// What went wrong on the way to the service, for a clerk: the address shown without any user name.
QString MensagemDeFalha(QNetworkReply& resposta, const QString& corpo, bool esgotado, int segundos)
{
    const QString endereco = resposta.url().toDisplayString(QUrl::RemoveUserInfo);
    if (esgotado)
        return Traduzido(QStringLiteral("O serviço fiscal em %1 não respondeu em %2 segundos. Nada foi gravado; tente novamente mais tarde ou confira a URL Base no Config."),
                         QStringLiteral("El servicio fiscal en %1 no respondió en %2 segundos. No se grabó nada; intente más tarde o verifique la URL Base en Config."),
                         QStringLiteral("The fiscal service at %1 did not answer within %2 seconds. Nothing was saved; try again later or check the base URL in Config."))
            .arg(endereco)
            .arg(segundos);
    // Zero when no HTTP answer arrived. Qt numbers its connection and proxy errors below
    // ContentAccessDenied, so an answer cut off halfway does not count as the service having
    // responded, even when its status line came through.
    const int status = resposta.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error status with a complete answer: the service's own words, when it gave any.
    const bool respondeu = status > 0 && resposta.error() >= QNetworkReply::ContentAccessDenied;
    if (respondeu && !corpo.trimmed().isEmpty())
        return corpo;
    if (respondeu && status == 401)
        return Traduzido(QStringLiteral("O serviço fiscal em %1 recusou o usuário ou a senha (401). Confira o usuário e a senha do serviço fiscal nas configurações da instalação."),
                         QStringLiteral("El servicio fiscal en %1 rechazó el usuario o la contraseña (401). Verifique el usuario y la contraseña del servicio fiscal en la configuración de la instalación."),
                         QStringLiteral("The fiscal service at %1 refused the user name or password (401). Check the fiscal service's user and password in the installation settings."))
            .arg(endereco);
    if (respondeu)
        return Traduzido(QStringLiteral("O serviço fiscal em %1 respondeu com o erro %2. Nada foi gravado."),
                         QStringLiteral("El servicio fiscal en %1 respondió con el error %2. No se grabó nada."),
                         QStringLiteral("The fiscal service at %1 answered with error %2. Nothing was saved."))
            .arg(endereco)
            .arg(status);
    // Reached when the connection itself failed. Both values go into one arg call, so a percent
    // sequence inside the address is not taken for the second placeholder.
    return Traduzido(QStringLiteral("Não foi possível receber a resposta do serviço fiscal em %1 (%2). Nada foi gravado; tente novamente ou confira a URL Base no Config."),
                     QStringLiteral("No fue posible recibir la respuesta del servicio fiscal en %1 (%2). No se grabó nada; intente de nuevo o verifique la URL Base en Config."),
                     QStringLiteral("The answer of the fiscal service at %1 could not be received (%2). Nothing was saved; try again or check the base URL in Config."))
        .arg(endereco, resposta.errorString());
}

// Waits for the whole answer under the hourglass, the window painting meanwhile; false when the
// time ran out (the request is then abandoned).
bool Espera(QNetworkReply& resposta, int segundos)
{
    ui::TCursorGuard ampulheta;
    QEventLoop espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    bool esgotado = false;
    QObject::connect(&resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // The flag is set before the abort because abort makes the reply emit finished, which ends the
    // wait. The flag is then what tells a timeout from an ordinary end.
    QObject::connect(&prazo, &QTimer::timeout, &espera, [&] {
        esgotado = true;
        resposta.abort();
    });
    prazo.start(segundos * 1000);
    // A reply already finished would not emit the signal again, and the loop would sit until the
    // deadline. Keeping user input out stops a click from starting something else during the wait.
    if (!resposta.isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    return !esgotado;
}

}  // namespace

// The query, its update object and the network manager are children of this object and go away
// with it.
TSincronizacaoNCM::TSincronizacaoNCM(QObject* owner)
    : QObject(owner),
      Q_NCM_WS(new db::TQuery(this, QStringLiteral("Q_NCM_WS"))),
      usq_NCM_WS(new db::TUpdateSQL(this, QStringLiteral("usq_NCM_WS"))),
      RESTClient(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("SincronizacaoNCM"));
    RESTClient->setObjectName(QStringLiteral("RESTClient"));
    // The statements must be in place before GravaNCMWebService builds an NcmCopiaLocal on this
    // query, as that constructor opens it.
    NcmCopiaLocal::Prepara(*Q_NCM_WS, *usq_NCM_WS);
}

// Any status other than "OK" ends here without another message, because BuscaNCMAtualizados has
// already shown one.
void TSincronizacaoNCM::AtualizaNCMWebService()
{
    QString status;
    const QString resposta = BuscaNCMAtualizados(status);
    if (status == QLatin1String("OK"))
        GravaNCMWebService(resposta);
}

// Status is "OK" on success and otherwise a message or the service's body, possibly empty. Callers
// must therefore test for "OK" and not for an empty status.
QString TSincronizacaoNCM::BuscaNCMAtualizados(QString& Status)
{
    Status = QStringLiteral("OK");
    QString base;
    {
        // The block ends the query's life before the request and its wait begin.
        db::TQuery config;
        config.SQL().SetText(QStringLiteral("select c.url_base_webservice_fiscal from kelba.config_kelba c"));
        config.Open();
        if (!config.IsEmpty())
            base = config.Fields(0).AsString().trimmed();
    }
    if (base.isEmpty()) {
        Status = Traduzido(QStringLiteral("É necessário parametrizar a URL Base no Config."),
                           QStringLiteral("Es necesario configurar la URL Base en Config."),
                           QStringLiteral("The base URL must be set up in Config."));
        Aviso(Status);
        return {};
    }
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);

    QNetworkRequest pedido{QUrl(base + kCaminho)};
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are followed, except from https down to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Sent with the first request: the service does not always challenge before refusing.
    const QString usuario = InstallationSettings::FiscalServiceUser();
    if (!usuario.isEmpty())
        pedido.setRawHeader("Authorization",
                            "Basic " + (usuario + QLatin1Char(':') + InstallationSettings::FiscalServicePassword()).toUtf8().toBase64());

    const int segundos = InstallationSettings::FiscalServiceTimeoutSeconds();
    QNetworkReply* resposta = RESTClient->sendCustomRequest(pedido, "GET", QByteArray());
    const bool esgotado = !Espera(*resposta, segundos);
    resposta->deleteLater();   // not before the wait: its event loop would run the deletion

    // Read as UTF-8: an accented description the service did not escape keeps its letters.
    const QString corpo = esgotado ? QString() : QString::fromUtf8(resposta->readAll());
    const int codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A bare 403 has its own short message. One with a body goes on to the general branch, which
    // shows the service's own words.
    if (!esgotado && codigo == 403 && corpo.trimmed().isEmpty()) {
        Status = Traduzido(QStringLiteral("403 : Permissão negada"), QStringLiteral("403 : Permiso denegado"),
                           QStringLiteral("403 : Permission denied"));
        Aviso(Status);
        return corpo;
    }
    if (esgotado || resposta->error() != QNetworkReply::NoError) {
        // After a timeout this is empty, which still differs from "OK" and keeps the caller from
        // saving. The message is built apart, since the body alone may say nothing.
        Status = corpo;
        Aviso(MensagemDeFalha(*resposta, corpo, esgotado, segundos));
        return corpo;
    }
    return corpo;
}

// Groups the copy by moment of last update, latest first, so the first row gives that moment and
// how many rows carry it. With 100 rows of May and 20 of June the result is June and 20. An empty
// copy gives day zero and 0.
TSincronizacaoNCM::TUltimaAtualizacao TSincronizacaoNCM::UltimaAtualizacaoNCM()
{
    db::TQuery consulta;
    consulta.SQL().SetText(QStringLiteral("select count(1) qtd, c.data_ultima_atualizacao from kelba_fis.ncm_ws c\n"
                                          "group by c.data_ultima_atualizacao\n"
                                          "order by c.data_ultima_atualizacao desc"));
    consulta.Open();
    if (consulta.IsEmpty())
        return {DataZero(), 0};
    return {consulta.FieldByName(QStringLiteral("data_ultima_atualizacao")).AsDateTime(),
            consulta.FieldByName(QStringLiteral("qtd")).AsInteger()};
}

void TSincronizacaoNCM::GravaNCMWebService(const QString& Resposta)
{
    // Taken before the first write, since writing objects changes the moments and counts this is
    // compared with. It also stands outside the try, so a failure here does not bring up the
    // message about the json.
    const TUltimaAtualizacao ultima = UltimaAtualizacaoNCM();
    try {
        ui::TCursorGuard ampulheta;   // gone before the warning below
        QJsonParseError erro{};
        const QJsonDocument documento = QJsonDocument::fromJson(Resposta.toUtf8(), &erro);
        if (documento.isNull())
            throw ENcmObjetoInvalido(erro.errorString().toStdString());
        // An answer whose top level is not an object gives an empty object here, so "result" is
        // undefined and is refused by the check below.
        const QJsonValue resultado = documento.object().value(QStringLiteral("result"));
        if (!resultado.isArray())
            throw ENcmObjetoInvalido("member \"result\" is not an array");

        NcmCopiaLocal copia(*Q_NCM_WS);
        // Each row is still committed on its own, but the delivery is made durable once, at its end.
        db::Connection& conexao = Q_NCM_WS->Database()->connection();
        conexao.setRelaxedDurability(true);
        try {
            // Stays true until an object is handed to the copy. Suppose the copy has 120 rows of
            // its latest moment: a delivery of 120 objects whose first has that moment is skipped,
            // and the next delivery is tested in the same way. With 121 objects it is gone through
            // in full.
            bool primeiro = true;
            int gravados = 0;
            for (const QJsonValue& entrega : resultado.toArray()) {
                if (!entrega.isArray())
                    throw ENcmObjetoInvalido("an element of \"result\" is not an array");
                const QJsonArray objetos = entrega.toArray();
                for (const QJsonValue& valor : objetos) {
                    if (!valor.isObject())
                        throw ENcmObjetoInvalido("an NCM entry is not an object");
                    const NcmObjeto objeto = NcmObjeto::DoJson(valor.toObject());
                    // The copy already holds this delivery: its first object carries the latest moment
                    // and the copy has as many rows of that moment.
                    if (primeiro && objeto.dataUltimaAtualizacao == ultima.Momento && objetos.size() == ultima.Quantidade)
                        break;
                    primeiro = false;
                    copia.Grava(objeto);
                    // Counts objects handed over, including those the copy left unchanged, and
                    // lets the application handle its messages after every 200 of them.
                    if (++gravados % 200 == 0)
                        ui::Application().ProcessMessages();
                }
            }
        } catch (...) {
            // Rows written before the error are already committed and remain, so they are made
            // durable here too. A failure of the barrier is swallowed so that the throw below
            // passes on the original error.
            try {
                conexao.durabilityBarrier();
            } catch (...) {
                // The first error is the one to report.
            }
            throw;
        }
        conexao.durabilityBarrier();
    } catch (const std::exception&) {
        // The message is the same whether the JSON or a database write failed; the exception
        // thrown on afterwards carries the actual cause.
        Aviso(Traduzido(QStringLiteral("Erro ao ler o arquivo json."), QStringLiteral("Error al leer el archivo json."),
                        QStringLiteral("Error reading the json file.")));
        throw;
    }
}
