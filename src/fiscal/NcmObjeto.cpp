/*
 * Turns one NCM object of the service's JSON answer into an NcmObjeto and back. Reading goes
 * member by member through Membro, which insists on presence, then through Texto, Aliquota or
 * DataHora by the member's kind; whatever does not fit ends in ENcmObjetoInvalido. A JSON null
 * date is carried as day zero (DataZero), and writing turns day zero back into null.
 */
#include "NcmObjeto.h"

#include <QLocale>

#include <cmath>

namespace {

// The text form of any JSON value, as the answer's members are read: a JSON null is "null".
QString Texto(const QJsonValue& valor)
{
    // Arrays and objects fall into the default with null, so they too read as "null".
    switch (valor.type()) {
    case QJsonValue::String:
        return valor.toString();
    case QJsonValue::Double:
        // Fifteen significant digits keep a code sent as a number whole: 22030000 becomes
        // "22030000", not an exponent form.
        return QString::number(valor.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Undefined:
        return {};
    default:
        return QStringLiteral("null");
    }
}

// A member that is absent is refused, while one present with a null passes; each caller decides
// what null means for it.
QJsonValue Membro(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue valor = objeto.value(QLatin1String(nome));
    if (valor.isUndefined())
        throw ENcmObjetoInvalido(std::string("member \"") + nome + "\" missing");
    return valor;
}

// A rate as JSON number, or as text in the Brazilian form ("1,65") or the plain one ("1.65").
QVariant Aliquota(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue valor = Membro(objeto, nome);
    if (valor.isNull())
        return {};
    const QString texto = Texto(valor).trimmed();
    bool ok = valor.isDouble();
    // "1,65" is read here; a text the Brazilian form refuses gets a second reading with the
    // decimal point below.
    double numero = ok ? valor.toDouble() : QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
    if (!ok)
        numero = texto.toDouble(&ok);
    // "nan" and "inf" read as doubles, but no rate: the database would keep a NaN as null.
    if (!ok || !std::isfinite(numero))
        throw ENcmObjetoInvalido(QStringLiteral("\"%1\": '%2' is not a number").arg(QLatin1String(nome), texto).toStdString());
    return numero;
}

QDateTime DataHora(const QJsonObject& objeto, const char* nome)
{
    try {
        return DataHoraDoTexto(Texto(Membro(objeto, nome)));
    } catch (const ENcmObjetoInvalido& e) {
        throw ENcmObjetoInvalido(std::string("\"") + nome + "\": " + e.what());
    }
}

}  // namespace

// The moment that stands for "no date" in the copy and in the comparisons.
QDateTime DataZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QDateTime DataHoraDoTexto(const QString& texto)
{
    if (texto == QLatin1String("null"))
        return DataZero();
    // An unreadable or absent part gives -1, which makes the QDate or QTime built from it invalid.
    auto parte = [&](int inicio, int tamanho) {
        bool ok = false;
        const int valor = QStringView(texto).mid(inicio, tamanho).toInt(&ok);   // no copy: read for every row
        return ok ? valor : -1;
    };
    // Parts are taken by position: "2024-03-01 10:20:30" gives 2024, 3, 1 and 10, 20, 30. The
    // separators are not looked at, and text after the nineteenth character is ignored.
    const QDate dia(parte(0, 4), parte(5, 2), parte(8, 2));
    const QTime hora(parte(11, 2), parte(14, 2), parte(17, 2));
    if (texto.size() < 19 || !dia.isValid() || !hora.isValid())
        throw ENcmObjetoInvalido(QStringLiteral("'%1' is not a date-time").arg(texto).toStdString());
    return QDateTime(dia, hora);
}

QJsonValue TextoDaDataHora(const QDateTime& momento)
{
    // Both an invalid moment and day zero become null, so a date read from null is written as null
    // again.
    if (!momento.isValid() || momento <= DataZero())
        return QJsonValue::Null;
    return momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

NcmObjeto NcmObjeto::DoJson(const QJsonObject& objeto)
{
    NcmObjeto o;
    // The key: a row without one could never be found again, and a JSON null would be stored as "null".
    const QJsonValue ncm = Membro(objeto, "ncm");
    o.ncm = Texto(ncm);
    if (ncm.isNull() || o.ncm.trimmed().isEmpty())
        throw ENcmObjetoInvalido("member \"ncm\" is empty");
    o.ncmFormatado = Texto(Membro(objeto, "ncm_formatado"));
    o.descricao = Texto(Membro(objeto, "descricao"));
    o.inicioVigencia = DataHora(objeto, "inicio_vigencia");
    o.fimVigencia = DataHora(objeto, "fim_vigencia");
    // A null end becomes an invalid QDateTime, meaning open-ended; a null start stays at day zero.
    if (o.fimVigencia <= DataZero())
        o.fimVigencia = QDateTime();
    const QJsonValue situacao = Membro(objeto, "codigo_situacao_pc_fisica");
    o.codigoSituacaoPcFisica = situacao.isNull() ? QString() : Texto(situacao);
    o.aliquotaPisFisica = Aliquota(objeto, "aliquota_pis_fisica");
    o.aliquotaCofinsFisica = Aliquota(objeto, "aliquota_cofins_fisica");
    o.dataUltimaAtualizacao = DataHora(objeto, "data_ultima_atualizacao");
    return o;
}

QJsonObject NcmObjeto::ParaJson() const
{
    auto numero = [](const QVariant& v) { return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toDouble()); };
    return QJsonObject{
        {QStringLiteral("ncm"), ncm},
        {QStringLiteral("ncm_formatado"), ncmFormatado},
        {QStringLiteral("descricao"), descricao},
        {QStringLiteral("inicio_vigencia"), TextoDaDataHora(inicioVigencia)},
        {QStringLiteral("fim_vigencia"), TextoDaDataHora(fimVigencia)},
        {QStringLiteral("codigo_situacao_pc_fisica"),
         codigoSituacaoPcFisica.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(codigoSituacaoPcFisica)},
        {QStringLiteral("aliquota_pis_fisica"), numero(aliquotaPisFisica)},
        {QStringLiteral("aliquota_cofins_fisica"), numero(aliquotaCofinsFisica)},
        {QStringLiteral("data_ultima_atualizacao"), TextoDaDataHora(dataUltimaAtualizacao)},
    };
}
