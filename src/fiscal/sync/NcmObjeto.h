#pragma once
// One NCM row as the fiscal web service delivers it: read from and written to the service's JSON
// answer ({"result": [[{...}, ...], ...]}), whose members are all taken through their text form.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <stdexcept>

// An object of the answer that cannot be read (a member missing, a code that is not 8 digits given as
// text, a date that is no calendar date, a rate that is no number from 0 to 100).
class ENcmObjetoInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 30 December 1899, the day the host's dates count from: what a null date-time text stands for.
QDateTime DataZero();

// "yyyy-mm-dd hh:nn:ss" read by position (characters 1-4, 6-7, 9-10, 12-13, 15-16, 18-19); "null"
// gives the zero date. Anything else raises ENcmObjetoInvalido.
QDateTime DataHoraDoTexto(const QString& texto);
// The same text for a date-time; the zero date (or an invalid one) gives JSON null.
QJsonValue TextoDaDataHora(const QDateTime& momento);

struct NcmObjeto {
    QString ncm;                  // 8 ASCII digits: the key
    QString ncmFormatado;         // with dots
    QString descricao;
    QDateTime inicioVigencia;     // the zero date when the service sends null
    QDateTime fimVigencia;        // invalid (stored as null) when open or the zero date
    QString codigoSituacaoPcFisica;
    QVariant aliquotaPisFisica;   // double, or null
    QVariant aliquotaCofinsFisica;
    QDateTime dataUltimaAtualizacao;

    // Raises ENcmObjetoInvalido naming the member that does not convert.
    static NcmObjeto DoJson(const QJsonObject& objeto);
    QJsonObject ParaJson() const;
};
