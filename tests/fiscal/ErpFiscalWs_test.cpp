// erp-fiscal-ws as a client sees it: who gets what, and the shape of the NCM rows it serves.
#include "NcmObjeto.h"
#include "NcmServicoFixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A status of 0 means that no HTTP status arrived, for instance because the wait in Get ran out,
// so it equals none of the statuses the tests expect.
struct Resposta {
    int status = 0;
    QByteArray corpo;
};

// usuarioSenha is the plain "user:password" text, encoded here. When it is empty no Authorization
// header is sent at all, which is how the "no credentials" case is made.
Resposta Get(const QString& url, const QByteArray& usuarioSenha)
{
    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(url + QStringLiteral("/datasnap/rest/TTavrinelFiscal/NCM/atualizados"))};
    if (!usuarioSenha.isEmpty())
        pedido.setRawHeader("Authorization", "Basic " + usuarioSenha.toBase64());
    QNetworkReply* r = rede.get(pedido);
    QEventLoop espera;
    QObject::connect(r, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // Whichever comes first ends the wait, the finished reply or these ten seconds. Without the
    // timer a service that never answers would hang the test.
    QTimer::singleShot(10000, &espera, &QEventLoop::quit);
    espera.exec();
    // The deletion is only queued for a later turn of an event loop, so the reply can still be
    // read below.
    r->deleteLater();
    return {r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
}

const QByteArray kCaminho = "/datasnap/rest/TTavrinelFiscal/NCM/atualizados";
// The password holds a comma, spaces and an accented letter. The "wrong password" case is just the
// part before the comma, so a service that cut the stored password there would let it in and fail
// the test.
const QByteArray kCerta = QString::fromUtf8("TavrinelDesktopApplication:s3nha, com vírgula").toUtf8();

// A connection of our own to the service, from the loopback address `origem` (every 127.x.y.z is
// this machine), so that the service sees several clients. Reads wait at most a minute.
class Conexao {
public:
    Conexao(quint16 porta, const char* origem)
    {
        // The zeroed structure leaves the local port at 0, so bind fixes only the address and the
        // system picks a free port. Several connections can therefore come from the same address
        // at once.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, origem, &local.sin_addr);
        sockaddr_in servico{};
        servico.sin_family = AF_INET;
        servico.sin_port = htons(porta);
        inet_pton(AF_INET, "127.0.0.1", &servico.sin_addr);
        const timeval minuto{60, 0};
        // After a minute of silence recv returns -1, which ends the loop in Resposta() instead of
        // blocking for good.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &minuto, sizeof minuto);
        // bind must come before connect, or the system would choose the source address itself. If
        // either fails, conectada_ stays false, Envia returns false and Resposta() finds nothing
        // to read.
        conectada_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0
            && connect(fd_, reinterpret_cast<sockaddr*>(&servico), sizeof servico) == 0;
    }
    ~Conexao() { close(fd_); }
    // The object owns its descriptor; a copy would close the same one twice.
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // True only if the system took the whole buffer. MSG_NOSIGNAL turns a write to a closed
    // connection into an error result; otherwise SIGPIPE would end the test process.
    bool Envia(const QByteArray& bytes) { return conectada_ && send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size(); }
    // All the service sends until it closes the connection.
    QByteArray Resposta()
    {
        QByteArray tudo;
        char bloco[4096];
        // Stops at 0 (closed by the service) and at -1 (timeout or error) alike, so the bytes
        // received up to then are returned even when the answer is incomplete.
        for (ssize_t n; (n = recv(fd_, bloco, sizeof bloco, 0)) > 0;)
            tudo.append(bloco, n);
        return tudo;
    }
    // The service has given up on an unfinished request: it answered or closed (without waiting).
    bool Encerrada()
    {
        char byte;
        // With nothing to read on an open connection recv gives -1, so the result is false. A
        // waiting answer gives 1 and an orderly close gives 0, both true. MSG_PEEK leaves the byte
        // in place for a later read. A reset connection also gives -1, which is why the caller
        // tries Envia as well.
        return recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
    }

private:
    int fd_ = socket(AF_INET, SOCK_STREAM, 0);
    bool conectada_ = false;
};

QByteArray Pedido(const QByteArray& credenciais)
{
    // "Connection: close" matters: Resposta() reads until the service closes, so a connection kept
    // open would cost the full minute and spoil the times Mede takes.
    return "GET " + kCaminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Basic " + credenciais.toBase64() + "\r\n\r\n";
}

// "HTTP/1.1 " is nine characters long, so "HTTP/1.1 401 ..." gives 401. An empty or different text
// gives 0.
int Status(const QByteArray& resposta) { return resposta.startsWith("HTTP/1.1 ") ? resposta.mid(9, 3).toInt() : 0; }

// One request from `origem`: the status and how long the answer took.
std::pair<int, std::chrono::duration<double>> Mede(quint16 porta, const char* origem, const QByteArray& credenciais)
{
    // The clock starts before the connection is made and stops once the service has closed it, so
    // connecting and queueing count too. A failed connection shows up as status 0.
    const auto inicio = std::chrono::steady_clock::now();
    Conexao c(porta, origem);
    c.Envia(Pedido(credenciais));
    const int status = Status(c.Resposta());
    return {status, std::chrono::steady_clock::now() - inicio};
}

quint16 Porta(const ServicoFiscal& servico) { return quint16(QUrl(servico.url()).port()); }

// The test framework builds a new fixture for each test, so each one starts with its own empty
// directory.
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
    // 401 stands for credentials that were not accepted, 403 for an account that was recognised
    // but lacks the right.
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
        // A refusal must carry no body at all.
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
    // The rows sit one level deeper than "result": its array has a single element, which is itself
    // the array of rows.
    ASSERT_EQ(result.size(), 1);
    const QJsonArray objetos = result[0].toArray();
    ASSERT_EQ(objetos.size(), 2);
    // Whole objects are compared, so a missing or extra field fails as well as a wrong value, and
    // fim_vigencia must be present as null when the code has no end date.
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

TEST_F(ErpFiscalWs, WithoutAMomentTheRowsCarryTheMomentTheTableWasLoaded)
{
    // The served moment has whole seconds only. A table loaded at 10:00:00.8 is stamped 10:00:00,
    // which would lie before an exact start time; the second taken off here absorbs that.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"));
    // Taken before the request is made, so the interval spans the start of the service and not the
    // delivery of the rows.
    const QDateTime depois = QDateTime::currentDateTime();
    const Resposta r = Get(servico.url(), kCerta);
    ASSERT_EQ(r.status, 200);
    const QJsonArray objetos = QJsonDocument::fromJson(r.corpo).object().value(QStringLiteral("result")).toArray()[0].toArray();
    ASSERT_FALSE(objetos.isEmpty());
    const QDateTime momento = DataHoraDoTexto(objetos[0].toObject().value(QStringLiteral("data_ultima_atualizacao")).toString());
    EXPECT_TRUE(momento >= antes && momento <= depois) << momento.toString(Qt::ISODate).toStdString();
}

// Only reads are served: anything else is refused before its body (announced as 1.5 GB, never sent)
// is read.
TEST_F(ErpFiscalWs, OtherMethodsThanReadsAreRefusedBeforeTheirBodyIsRead)
{
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"));
    // The first line names a path the service does not offer and still expects 405, so the method
    // has to be judged before the path.
    for (const QByteArray& linha : {QByteArray("POST /anything"), "POST " + kCaminho, "PUT " + kCaminho, "DELETE " + kCaminho}) {
        SCOPED_TRACE(linha.toStdString());
        Conexao c(Porta(servico), "127.0.0.1");
        // A service that waited for the announced body would send nothing; the read would then
        // time out and the status would be 0 instead of 405.
        ASSERT_TRUE(c.Envia(linha + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + kCerta.toBase64()
                            + "\r\nContent-Length: 1500000000\r\n\r\n"));
        const QByteArray resposta = c.Resposta();
        EXPECT_EQ(Status(resposta), 405);
        EXPECT_TRUE(resposta.contains("\r\nAllow: GET, HEAD\r\n")) << resposta.toStdString();
    }
}

TEST_F(ErpFiscalWs, TheAccountsFileIsReadableByItsOwnerOnly)
{
    const QString contas = dir.filePath(QStringLiteral("contas.ini"));
    const auto modo = [&] {
        struct stat st {};
        stat(contas.toLocal8Bit().constData(), &st);
        return st.st_mode & 0777;
    };
    // The password goes in through standard input, and closing the write channel marks its end.
    const auto conta = [&](const QString& usuario) {
        QProcess p;
        p.start(QStringLiteral(ERP_FISCAL_WS), {QStringLiteral("account"), contas, usuario});
        p.write("senha");
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return p.exitCode();
    };
    ASSERT_EQ(conta(QStringLiteral("Primeira")), 0);
    EXPECT_EQ(modo(), 0600u);
    chmod(contas.toLocal8Bit().constData(), 0644);   // as an older version left it
    ASSERT_EQ(conta(QStringLiteral("Segunda")), 0);
    EXPECT_EQ(modo(), 0600u);
    // The second call must add its account and keep the first.
    EXPECT_EQ(QSettings(contas, QSettings::IniFormat).childGroups(), (QStringList{"Primeira", "Segunda"}));
}

// Refusing an unknown user does the same slow check as a wrong password, so the time of the answer
// does not tell which names exist. Compared on the fastest of three each (a busy machine slows both).
TEST_F(ErpFiscalWs, AnUnknownUserTakesAsLongToRefuseAsAWrongPassword)
{
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"));
    std::chrono::duration<double> desconhecido = std::chrono::hours(1), errada = std::chrono::hours(1);
    // Each attempt has an address of its own, because repeated failures from one address lead to
    // 429, which would falsify the times. In the last round, i = 2, the indexes are 4 and 5.
    const char* origens[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"};
    for (int i = 0; i < 3; ++i) {
        const auto [s1, t1] = Mede(Porta(servico), origens[2 * i], "Ninguem:s3nha");
        const auto [s2, t2] = Mede(Porta(servico), origens[2 * i + 1], "TavrinelDesktopApplication:s3nha");
        EXPECT_EQ(s1, 401);
        EXPECT_EQ(s2, 401);
        desconhecido = std::min(desconhecido, t1);
        errada = std::min(errada, t2);
    }
    // A wide margin against noise: if a wrong password takes 0.4 s, the unknown user must take
    // more than 0.1 s.
    EXPECT_GT(desconhecido * 4, errada) << desconhecido.count() << " s against " << errada.count() << " s";
}

// An address that keeps failing waits (429) before it may try again, even with the right password;
// other addresses are served meanwhile, also while many guesses arrive at once.
TEST_F(ErpFiscalWs, AnAddressThatKeepsFailingWaitsAndOthersAreServed)
{
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"));
    const quint16 porta = Porta(servico);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Mede(porta, "127.0.1.1", "TavrinelDesktopApplication:errada").first, 401) << i;
    // Opened directly and not through Mede, which would drop the headers and keep only the status.
    Conexao depois(porta, "127.0.1.1");
    depois.Envia(Pedido(kCerta));
    const QByteArray espera = depois.Resposta();
    EXPECT_EQ(Status(espera), 429);
    EXPECT_TRUE(espera.contains("\r\nRetry-After: ")) << espera.toStdString();
    EXPECT_EQ(Mede(porta, "127.0.1.2", kCerta).first, 200);

    std::vector<std::thread> adivinhos;
    std::atomic<int> recusados{0}, esperando{0}, outros{0};
    for (int i = 0; i < 24; ++i)
        adivinhos.emplace_back([&, i] {
            const int status = Mede(porta, "127.0.2.1", "TavrinelDesktopApplication:palpite" + QByteArray::number(i)).first;
            // The conditional picks which counter to increment. Any other status, including the 0
            // of a failed connection, lands in outros, so outros == 0 proves that every guess was
            // answered with 401 or 429.
            ++(status == 401 ? recusados : status == 429 ? esperando : outros);
        });
    // Sent while the guessing threads may still be running; the counters are read only after the
    // joins.
    const int honesto = Mede(porta, "127.0.2.2", kCerta).first;
    for (std::thread& t : adivinhos)
        t.join();
    EXPECT_EQ(honesto, 200);
    EXPECT_EQ(outros, 0);
    // Of 24 guesses, 16 told to wait leave at most 8 refused, the same limit as below.
    EXPECT_GE(esperando, 16);
    // Only the first few guesses reach the password check (a very slow machine may let one or two more
    // through after the first wait).
    EXPECT_LE(recusados, 8);
}

// Clients that send their request a line every 3 s are dropped, and do not keep a real request waiting.
TEST_F(ErpFiscalWs, SlowClientsAreDroppedAndDoNotKeepOthersWaiting)
{
    ServicoFiscal servico(dir.path(), QStringLiteral(NCM_FIXTURES "/tabela-pequena.json"));
    const quint16 porta = Porta(servico);
    constexpr int kLentos = 16;
    std::atomic<int> comecaram{0}, derrubados{0}, terminaram{0};
    std::vector<std::thread> lentos;
    for (int i = 0; i < kLentos; ++i)
        lentos.emplace_back([&, i] {
            const QByteArray origem = "127.0.3." + QByteArray::number(i + 1);
            Conexao c(porta, origem.constData());
            // No blank line follows, so the request stays unfinished however many header lines
            // come after it.
            c.Envia("GET " + kCaminho + " HTTP/1.1\r\n");
            ++comecaram;
            // Eight lines at 3 s each make about 24 s, the time within which the service has to
            // drop the client; one that gets through them all counts in terminaram.
            for (int linha = 0; linha < 8; ++linha) {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                if (c.Encerrada() || !c.Envia("X-Linha: " + QByteArray::number(linha) + "\r\n")) {
                    ++derrubados;
                    return;
                }
            }
            ++terminaram;
        });
    // The real request goes out only once all 16 unfinished ones have been started.
    while (comecaram < kLentos)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int status = Mede(porta, "127.0.3.100", kCerta).first;
    // Read before the joins, while it can still show that the answer came before any slow client
    // had sent all its lines.
    const bool antesDeles = terminaram == 0;
    for (std::thread& t : lentos)
        t.join();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(antesDeles);
    EXPECT_EQ(derrubados, kLentos);
}

}  // namespace
