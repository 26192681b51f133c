#include "SincronizacaoNCM.h"

#include "NcmCopiaLocal.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "db/sqlite/Connection.h"
#include "host/InstallationSettings.h"
#include "host/Traducao.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TCursorGuard.h"

#include <QCryptographicHash>
#include <QCoreApplication>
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
// Of an error answer, the service's own words are shown up to this many characters.
constexpr qsizetype kMaximoDoTextoDeErro = 500;

void Aviso(const QString& texto) { ui::MessageDlg(texto, ui::mtWarning, ui::mbOK); }

QString SemUsuario(const QUrl& url) { return url.toDisplayString(QUrl::RemoveUserInfo); }

// The same scheme, host and port: the only place the installation's credentials may go.
bool MesmaOrigem(const QUrl& a, const QUrl& b)
{
    const int padrao = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(padrao) == b.port(padrao);
}

// How the wait for the answer ended, and the body read so far.
struct Recebido {
    QByteArray corpo;
    bool esgotado = false;       // the time ran out
    bool grandeDemais = false;   // the body passed the limit: reading stopped there
    QUrl desvio;                 // a redirect away from the configured origin, refused
    bool interrompido() const { return esgotado || grandeDemais || !desvio.isEmpty(); }
};

// Waits for the whole answer under the hourglass, the window painting meanwhile. Reads the body as it
// arrives and gives up past `limite` bytes, when the time runs out, or on a redirect that leaves the
// origin of `pedido` (the request is then abandoned).
Recebido Recebe(QNetworkReply& resposta, const QUrl& pedido, int segundos, qint64 limite)
{
    ui::TCursorGuard ampulheta;
    Recebido r;
    QEventLoop espera;
    QTimer prazo;
    prazo.setSingleShot(true);
    const auto desiste = [&](bool& motivo) {
        motivo = true;
        resposta.abort();
    };
    const auto le = [&] {
        if (r.interrompido())
            return;
        r.corpo += resposta.read(limite + 1 - r.corpo.size());
        if (r.corpo.size() > limite)
            desiste(r.grandeDemais);
    };
    QObject::connect(&resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    QObject::connect(&prazo, &QTimer::timeout, &espera, [&] { desiste(r.esgotado); });
    QObject::connect(&resposta, &QNetworkReply::metaDataChanged, &espera, [&] {
        if (resposta.header(QNetworkRequest::ContentLengthHeader).toLongLong() > limite)
            desiste(r.grandeDemais);
    });
    QObject::connect(&resposta, &QNetworkReply::readyRead, &espera, le);
    QObject::connect(&resposta, &QNetworkReply::redirected, &espera, [&](const QUrl& destino) {
        const QUrl absoluto = pedido.resolved(destino);
        if (MesmaOrigem(pedido, absoluto)) {
            emit resposta.redirectAllowed();
            return;
        }
        r.desvio = absoluto;
        resposta.abort();
    });
    prazo.start(segundos * 1000);
    if (!resposta.isFinished())
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    le();
    return r;
}

// What went wrong on the way to the service, for a clerk: the address shown without any user name,
// and the service's own words, when it gave any, cut short and never read as markup.
QString MensagemDeFalha(QNetworkReply& resposta, const QUrl& pedido, const Recebido& recebido, const QString& corpo,
                        int segundos, int megabytes)
{
    const QString endereco = SemUsuario(pedido);
    if (recebido.esgotado)
        return Traduzido(QStringLiteral("O serviço fiscal em %1 não respondeu em %2 segundos. Nada foi gravado; tente novamente mais tarde ou confira a URL Base no Config."),
                         QStringLiteral("El servicio fiscal en %1 no respondió en %2 segundos. No se grabó nada; intente más tarde o verifique la URL Base en Config."),
                         QStringLiteral("The fiscal service at %1 did not answer within %2 seconds. Nothing was saved; try again later or check the base URL in Config."))
            .arg(endereco)
            .arg(segundos);
    if (recebido.grandeDemais)
        return Traduzido(QStringLiteral("A resposta do serviço fiscal em %1 passa de %2 MB: a leitura foi interrompida e nada foi gravado. Confira a URL Base no Config ou o limite fiscal_service/max_answer_mb nas configurações da instalação."),
                         QStringLiteral("La respuesta del servicio fiscal en %1 supera %2 MB: se interrumpió la lectura y no se grabó nada. Verifique la URL Base en Config o el límite fiscal_service/max_answer_mb en la configuración de la instalación."),
                         QStringLiteral("The answer of the fiscal service at %1 is larger than %2 MB: reading it was stopped and nothing was saved. Check the base URL in Config or the limit fiscal_service/max_answer_mb in the installation settings."))
            .arg(endereco)
            .arg(megabytes);
    if (!recebido.desvio.isEmpty())
        return Traduzido(QStringLiteral("O serviço fiscal em %1 redirecionou o pedido para %2, fora do endereço configurado: o redirecionamento foi recusado e as credenciais não foram enviadas para lá. Nada foi gravado; confira a URL Base no Config."),
                         QStringLiteral("El servicio fiscal en %1 redirigió la solicitud a %2, fuera de la dirección configurada: se rechazó la redirección y las credenciales no se enviaron allí. No se grabó nada; verifique la URL Base en Config."),
                         QStringLiteral("The fiscal service at %1 redirected the request to %2, outside the configured address: the redirect was refused and the credentials were not sent there. Nothing was saved; check the base URL in Config."))
            .arg(endereco, SemUsuario(recebido.desvio));
    const int status = resposta.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error status with a complete answer: the service's own words, when it gave any.
    const bool respondeu = status > 0 && resposta.error() >= QNetworkReply::ContentAccessDenied;
    if (respondeu && !corpo.trimmed().isEmpty())
        return corpo.left(kMaximoDoTextoDeErro);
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
    return Traduzido(QStringLiteral("Não foi possível receber a resposta do serviço fiscal em %1 (%2). Nada foi gravado; tente novamente ou confira a URL Base no Config."),
                     QStringLiteral("No fue posible recibir la respuesta del servicio fiscal en %1 (%2). No se grabó nada; intente de nuevo o verifique la URL Base en Config."),
                     QStringLiteral("The answer of the fiscal service at %1 could not be received (%2). Nothing was saved; try again or check the base URL in Config."))
        .arg(endereco, resposta.errorString());
}

// Makes durable what was written before an error; the first error is the one to report.
void Barreira(db::Connection& conexao)
{
    try {
        conexao.durabilityBarrier();
    } catch (...) {
    }
}

// The fingerprint of an answer body: the same body, the same delivery.
QString Resumo(const QString& corpo)
{
    return QString::fromLatin1(QCryptographicHash::hash(corpo.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

TSincronizacaoNCM::TSincronizacaoNCM(QObject* owner)
    : QObject(owner),
      Q_NCM_WS(new db::TQuery(this, QStringLiteral("Q_NCM_WS"))),
      usq_NCM_WS(new db::TUpdateSQL(this, QStringLiteral("usq_NCM_WS"))),
      RESTClient(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("SincronizacaoNCM"));
    RESTClient->setObjectName(QStringLiteral("RESTClient"));
    NcmCopiaLocal::Prepara(*Q_NCM_WS, *usq_NCM_WS);
}

void TSincronizacaoNCM::AtualizaNCMWebService()
{
    QString status;
    bool armazenavel = false;
    const QString resposta = BuscaNCMAtualizados(status, armazenavel);
    if (armazenavel)
        GravaNCMWebService(resposta);
}

QString TSincronizacaoNCM::BuscaNCMAtualizados(QString& Status, bool& Armazenavel)
{
    Status = QStringLiteral("OK");
    Armazenavel = false;
    QString base;
    {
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

    const QUrl endereco(base + kCaminho);
    QNetworkRequest pedido{endereco};
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Followed only within the configured origin (checked in Recebe): the credentials go nowhere else.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Sent with the first request: the service does not always challenge before refusing.
    const QString usuario = InstallationSettings::FiscalServiceUser();
    if (!usuario.isEmpty())
        pedido.setRawHeader("Authorization",
                            "Basic " + (usuario + QLatin1Char(':') + InstallationSettings::FiscalServicePassword()).toUtf8().toBase64());

    const int segundos = InstallationSettings::FiscalServiceTimeoutSeconds();
    const int megabytes = InstallationSettings::FiscalServiceMaxAnswerMegabytes();
    QNetworkReply* resposta = RESTClient->sendCustomRequest(pedido, "GET", QByteArray());
    const Recebido recebido = Recebe(*resposta, endereco, segundos, qint64(megabytes) * 1024 * 1024);
    resposta->deleteLater();   // not before the wait: its event loop would run the deletion

    // Read as UTF-8: an accented description the service did not escape keeps its letters.
    const QString corpo = recebido.interrompido() ? QString() : QString::fromUtf8(recebido.corpo);
    const int codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!recebido.interrompido() && codigo == 403 && corpo.trimmed().isEmpty()) {
        Status = Traduzido(QStringLiteral("403 : Permissão negada"), QStringLiteral("403 : Permiso denegado"),
                           QStringLiteral("403 : Permission denied"));
        Aviso(Status);
        return corpo;
    }
    if (recebido.interrompido() || resposta->error() != QNetworkReply::NoError) {
        Status = corpo;
        Aviso(MensagemDeFalha(*resposta, endereco, recebido, corpo, segundos, megabytes));
        return corpo;
    }
    Armazenavel = true;
    return corpo;
}

QDateTime TSincronizacaoNCM::UltimaAtualizacaoNCM()
{
    db::TQuery consulta;
    consulta.SQL().SetText(QStringLiteral("select max(c.data_ultima_atualizacao) data_ultima_atualizacao from kelba_fis.ncm_ws c"));
    consulta.Open();
    db::TField& momento = consulta.Fields(0);
    return momento.IsNull() ? DataZero() : momento.AsDateTime();
}

QString TSincronizacaoNCM::EntregaGuardada(const QDateTime& Momento)
{
    db::TQuery consulta;
    consulta.SQL().SetText(QStringLiteral("select e.data_ultima_atualizacao, e.resumo from kelba_fis.ncm_ws_entrega e"));
    consulta.Open();
    if (consulta.IsEmpty() || consulta.Fields(0).AsDateTime() != Momento)
        return {};
    return consulta.Fields(1).AsString();
}

void TSincronizacaoNCM::GuardaEntrega(const QDateTime& Momento, const QString& Resumo)
{
    db::TQuery comando;
    comando.SQL().SetText(QStringLiteral("delete from kelba_fis.ncm_ws_entrega"));
    comando.ExecSQL();
    comando.SQL().SetText(QStringLiteral("insert into kelba_fis.ncm_ws_entrega (data_ultima_atualizacao, resumo) values (:momento, :resumo)"));
    comando.ParamByName(QStringLiteral("momento")).SetAsDateTime(Momento);
    comando.ParamByName(QStringLiteral("resumo")).SetAsString(Resumo);
    comando.ExecSQL();
}

void TSincronizacaoNCM::GravaNCMWebService(const QString& Resposta)
{
    // The copy already holds this very answer: a corrected table sent again under the same moment has
    // another fingerprint and is merged.
    const QString resumo = Resumo(Resposta);
    if (EntregaGuardada(UltimaAtualizacaoNCM()) == resumo)
        return;
    db::Connection& conexao = Q_NCM_WS->Database()->connection();
    try {
        ui::TCursorGuard ampulheta;   // gone before the warning below
        QJsonParseError erro{};
        const QJsonDocument documento = QJsonDocument::fromJson(Resposta.toUtf8(), &erro);
        if (documento.isNull())
            throw ENcmObjetoInvalido(erro.errorString().toStdString());
        const QJsonValue resultado = documento.object().value(QStringLiteral("result"));
        if (!resultado.isArray())
            throw ENcmObjetoInvalido("member \"result\" is not an array");

        NcmCopiaLocal copia(*Q_NCM_WS);
        // Each row is still committed on its own, but the delivery is made durable once, at its end.
        conexao.setRelaxedDurability(true);
        int gravados = 0;
        for (const QJsonValue& entrega : resultado.toArray()) {
            if (!entrega.isArray())
                throw ENcmObjetoInvalido("an element of \"result\" is not an array");
            for (const QJsonValue& valor : entrega.toArray()) {
                if (!valor.isObject())
                    throw ENcmObjetoInvalido("an NCM entry is not an object");
                copia.Grava(NcmObjeto::DoJson(valor.toObject()));
                // The window repaints; what the user does waits for the end of the writing.
                if (++gravados % 200 == 0)
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        GuardaEntrega(UltimaAtualizacaoNCM(), resumo);
    } catch (const ENcmObjetoInvalido&) {
        Barreira(conexao);
        Aviso(Traduzido(QStringLiteral("Erro ao ler o arquivo json."), QStringLiteral("Error al leer el archivo json."),
                        QStringLiteral("Error reading the json file.")));
        throw;
    } catch (...) {
        // A database error is no reading error: it reaches the application's handler as it is.
        Barreira(conexao);
        throw;
    }
    conexao.durabilityBarrier();
}
