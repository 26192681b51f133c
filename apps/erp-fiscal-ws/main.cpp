// erp-fiscal-ws: a fiscal web service of our own. It serves the NCM rows of an official federal NCM
// table file at the path the NCM update screen asks, to accounts checked by HTTP basic authentication.
#include "Contas.h"
#include "NcmTabelaFederal.h"
#include "Tentativas.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <httplib.h>

#include <cstdio>
#include <stdexcept>

namespace {

const char* const kHelp = R"(Usage: erp-fiscal-ws COMMAND ...

Commands:
  serve --table FILE --accounts FILE [--moment "YYYY-MM-DD HH:MM:SS"] [--port N]
      Serves the 8-digit NCM codes of the federal NCM table FILE (its JSON or its CSV export) at
      /datasnap/rest/TTavrinelFiscal/NCM/atualizados on 127.0.0.1, port N or a free one. The first
      line written is the base address (http://127.0.0.1:PORT); then what the table reader skipped.
      Every row carries the moment of the delivery: --moment, else the moment the service loaded the
      table (so a corrected table served again is a new delivery). An open end of validity
      (31/12/9999) is sent as null; descriptions are the heading's text and the item's, without HTML
      tags and non-breaking spaces. The situation and rates of PIS/COFINS for natural persons, which
      the federal table does not give, are 01, 1.65 and 7.6.
      Answers 401 to unknown users and wrong passwords alike (the same slow check), 403 with an empty
      body to an account without the NCM right, 429 to an address that failed 5 times in a row until
      its wait is over (5 s, doubled each time, up to 5 min; a success ends it), 405 to anything but
      GET and HEAD, before reading any body. Reads time out after 2 s of silence; each connection
      serves one request.
  account FILE USER [--no-ncm]
      Adds USER to the accounts file FILE (or replaces it), with the password read from standard
      input (less one final line break) and kept only as a slow salted hash; the file is made 0600.
      --no-ncm: the account may not read the NCM rows.

Exit status: 0 on success, 1 when the command failed, 2 when the command line is wrong.
)";

const char* const kCaminho = "/datasnap/rest/TTavrinelFiscal/NCM/atualizados";

// What one client may hold of the service: no request body is read (the methods that carry one are
// refused before it, and the limit stands should one ever be routed), one request per connection, and
// a client that goes silent mid-request is dropped soon. Workers enough that a few slow or refused
// clients do not keep the others waiting.
constexpr std::size_t kMaximoDoCorpo = 8 * 1024;
constexpr time_t kSegundosDeSilencio = 2;
constexpr std::size_t kTrabalhadores = 32;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString valorDe(QStringList& args, const QString& opcao)
{
    const qsizetype i = args.indexOf(opcao);
    if (i < 0)
        return {};
    if (i + 1 >= args.size())
        throw UsageError(opcao.toStdString() + " needs a value");
    const QString valor = args[i + 1];
    args.remove(i, 2);
    return valor;
}

int serve(QStringList args)
{
    const QString tabela = valorDe(args, QStringLiteral("--table"));
    const QString contasArquivo = valorDe(args, QStringLiteral("--accounts"));
    const QString momentoTexto = valorDe(args, QStringLiteral("--moment"));
    const QString portaTexto = valorDe(args, QStringLiteral("--port"));
    if (!args.isEmpty() || tabela.isEmpty() || contasArquivo.isEmpty())
        throw UsageError("serve takes --table FILE --accounts FILE [--moment \"YYYY-MM-DD HH:MM:SS\"] [--port N]");
    // A table loaded again (corrected, say) is a new delivery: stamped with the moment it was loaded.
    QDateTime momento = QDateTime::currentDateTime();
    momento.setTime(QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
    if (!momentoTexto.isEmpty()) {
        try {
            momento = DataHoraDoTexto(momentoTexto);
        } catch (const ENcmObjetoInvalido&) {
            throw UsageError("--moment is \"YYYY-MM-DD HH:MM:SS\"");
        }
    }
    bool portaOk = portaTexto.isEmpty();
    const int porta = portaOk ? 0 : portaTexto.toInt(&portaOk);
    if (!portaOk || porta < 0 || porta > 65535)
        throw UsageError("--port is a number from 0 to 65535");

    const Contas contas(contasArquivo);
    const NcmTabelaFederal federal = LeTabelaFederal(tabela, momento);
    QJsonArray objetos;
    for (const NcmObjeto& o : federal.objetos)
        objetos.append(o.ParaJson());
    const std::string corpo = QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonArray{objetos}}})
                                  .toJson(QJsonDocument::Compact)
                                  .toStdString();

    httplib::Server servidor;
    servidor.new_task_queue = [] { return new httplib::ThreadPool(kTrabalhadores); };
    servidor.set_payload_max_length(kMaximoDoCorpo);
    servidor.set_read_timeout(kSegundosDeSilencio, 0);
    servidor.set_write_timeout(kSegundosDeSilencio * 5, 0);
    servidor.set_keep_alive_max_count(1);
    // Refused before any body is read: the service only answers reads.
    servidor.set_pre_routing_handler([](const httplib::Request& pedido, httplib::Response& resposta) {
        if (pedido.method == "GET" || pedido.method == "HEAD")
            return httplib::Server::HandlerResponse::Unhandled;
        resposta.status = 405;
        resposta.set_header("Allow", "GET, HEAD");
        return httplib::Server::HandlerResponse::Handled;
    });
    Tentativas tentativas;
    servidor.Get(kCaminho, [&](const httplib::Request& pedido, httplib::Response& resposta) {
        const auto recusa = [&] {
            resposta.status = 401;
            resposta.set_header("WWW-Authenticate", "Basic realm=\"erp-fiscal-ws\"");
        };
        if (!pedido.has_header("Authorization"))
            return recusa();
        std::chrono::seconds espera{};
        if (!tentativas.Comeca(pedido.remote_addr, espera)) {
            resposta.status = 429;
            resposta.set_header("Retry-After", std::to_string(espera.count()));
            return;
        }
        const Contas::Acesso acesso = contas.Verifica(QString::fromStdString(pedido.get_header_value("Authorization")));
        tentativas.Termina(pedido.remote_addr, acesso != Contas::Acesso::Recusado);
        if (acesso == Contas::Acesso::Recusado)
            return recusa();
        if (acesso == Contas::Acesso::SemDireito)
            resposta.status = 403;
        else
            resposta.set_content(corpo, "application/json; charset=utf-8");
    });
    const int escolhida = porta == 0 ? servidor.bind_to_any_port("127.0.0.1") : (servidor.bind_to_port("127.0.0.1", porta) ? porta : -1);
    if (escolhida < 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(porta));

    QTextStream out(stdout);
    out << "http://127.0.0.1:" << escolhida << '\n';
    for (const QString& linha : federal.relatorio.summary())
        out << linha << '\n';
    out << QStringLiteral("%1 NCM rows, delivered %2\n")
               .arg(federal.objetos.size())
               .arg(federal.momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    out.flush();
    return servidor.listen_after_bind() ? 0 : 1;
}

int account(QStringList args)
{
    const bool semNcm = args.removeAll(QStringLiteral("--no-ncm")) > 0;
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--")))
        throw UsageError("account takes FILE USER [--no-ncm]; the password comes from standard input");
    QFile entrada;
    entrada.open(stdin, QIODevice::ReadOnly);
    QByteArray senha = entrada.readAll();
    if (senha.endsWith("\r\n"))
        senha.chop(2);
    else if (senha.endsWith('\n'))
        senha.chop(1);
    Contas::Grava(args[0], args[1], QString::fromUtf8(senha), !semNcm);
    QTextStream(stdout) << QStringLiteral("account %1 written to %2%3\n").arg(args[1], args[0], semNcm ? QStringLiteral(" (no NCM right)") : QString());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(kHelp, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    const QString comando = args.takeFirst();
    try {
        if (comando == QLatin1String("serve"))
            return serve(args);
        if (comando == QLatin1String("account"))
            return account(args);
        throw UsageError("unknown command \"" + comando.toStdString() + "\"");
    } catch (const UsageError& e) {
        std::fprintf(stderr, "erp-fiscal-ws: %s\nTry \"erp-fiscal-ws --help\".\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "erp-fiscal-ws: %s\n", e.what());
        return 1;
    }
}
