#pragma once
// Keeps the local NCM copy (kelba_fis.ncm_ws) in step with the fiscal web service: asks the service
// for the NCM rows it has updated and merges them into the copy, row by row. A component of the NCM
// update form, which runs it once per opening before it loads its lists.
#include <QDateTime>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
namespace db { class TQuery; class TUpdateSQL; }

class TSincronizacaoNCM : public QObject {
    Q_OBJECT
public:
    explicit TSincronizacaoNCM(QObject* owner);   // the NCM update form

    // Shows its own warnings (no address, 403, client error, unreadable answer). Throws (std::exception
    // derived, like the rest of the module) when the caller must not load its lists afterwards.
    void AtualizaNCMWebService();

    // The service's answer body; `Status` becomes "OK" when the body is to be stored, else the
    // reason it is not (after the warning has been shown). `Armazenavel` says which of the two it
    // is: the reason may be the service's error body, and that may read "OK" too.
    QString BuscaNCMAtualizados(QString& Status, bool& Armazenavel);
    // Merges the answer into the copy, unless the copy already holds this very answer; on an answer
    // it cannot read it warns and throws, keeping the rows written before. A database error is thrown
    // without the warning.
    void GravaNCMWebService(const QString& Resposta);

    // The latest update moment of the copy (the zero date when it is empty).
    QDateTime UltimaAtualizacaoNCM();
    // The fingerprint (SHA-256, hex) of the answer last merged in full, when the copy's latest moment
    // is still the one it left; empty otherwise.
    QString EntregaGuardada(const QDateTime& Momento);
    void GuardaEntrega(const QDateTime& Momento, const QString& Resumo);

    db::TQuery* Q_NCM_WS;
    db::TUpdateSQL* usq_NCM_WS;
    QNetworkAccessManager* RESTClient;
};
