#pragma once
// A loopback HTTP server for the NCM synchronisation's tests, answering what the test scripts.
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A service that misbehaves on demand: every request is recorded and answered with the first of
// `primeiras` while there are any, then with `resposta` (raw HTTP bytes); an empty answer leaves the
// client waiting.
class ServicoRoteirizado : public QObject {
public:
    QList<QByteArray> primeiras;
    QByteArray resposta;
    QList<QByteArray> pedidos;

    ServicoRoteirizado()
    {
        servidor_.listen(QHostAddress::LocalHost, 0);
        connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = servidor_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    QByteArray& lido = lidos_[s];
                    lido += s->readAll();
                    if (!lido.contains("\r\n\r\n"))
                        return;
                    pedidos << lido;
                    const QByteArray esta = primeiras.isEmpty() ? resposta : primeiras.takeFirst();
                    if (!esta.isEmpty()) {
                        s->write(esta);
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(servidor_.serverPort()); }

    // An HTTP answer; `corteEm` >= 0 sends only that many bytes of the body it announces.
    static QByteArray Http(int status, const QByteArray& corpo, const QByteArray& cabecalhos = {}, int corteEm = -1)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n" + cabecalhos + "\r\n"
            + (corteEm >= 0 ? corpo.left(corteEm) : corpo);
    }

private:
    QTcpServer servidor_;
    QHash<QTcpSocket*, QByteArray> lidos_;
};
