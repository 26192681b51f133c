#include "NcmObjeto.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The text form of any JSON value, as the answer's members are read: a JSON null is "null".
QString Texto(const QJsonValue& valor)
{
    switch (valor.type()) {
    case QJsonValue::String:
        return valor.toString();
    case QJsonValue::Double:
        return QString::number(valor.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Undefined:
        return {};
    default:
        return QStringLiteral("null");
    }
}

QJsonValue Membro(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue valor = objeto.value(QLatin1String(nome));
    if (valor.isUndefined())
        throw ENcmObjetoInvalido(std::string("member \"") + nome + "\" missing");
    return valor;
}

// A rate as JSON number, or as text in the Brazilian form ("1,65") or the plain one ("1.65"); a
// percentage, so from 0 to 100.
QVariant Aliquota(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue valor = Membro(objeto, nome);
    if (valor.isNull())
        return {};
    const QString texto = Texto(valor).trimmed();
    bool ok = valor.isDouble();
    double numero = ok ? valor.toDouble() : QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto, &ok);
    if (!ok)
        numero = texto.toDouble(&ok);
    // "nan" and "inf" read as doubles, but no rate: the database would keep a NaN as null.
    if (!ok || !std::isfinite(numero))
        throw ENcmObjetoInvalido(QStringLiteral("\"%1\": '%2' is not a number").arg(QLatin1String(nome), texto.left(40)).toStdString());
    if (numero < 0 || numero > 100)
        throw ENcmObjetoInvalido(QStringLiteral("\"%1\": %2 is not a rate from 0 to 100").arg(QLatin1String(nome), texto.left(40)).toStdString());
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

QDateTime DataZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QDateTime DataHoraDoTexto(const QString& texto)
{
    if (texto == QLatin1String("null"))
        return DataZero();
    // Exactly "yyyy-mm-dd hh:nn:ss" (or with a T between day and hour), ASCII digits in every digit
    // place: a sign, a blank or a trailing remainder would otherwise be read as part of a number.
    static constexpr char kForma[] = "9999-99-99 99:99:99";
    bool ok = texto.size() == qsizetype(sizeof kForma - 1);
    for (qsizetype i = 0; ok && i < texto.size(); ++i) {
        const QChar c = texto[i];
        ok = kForma[i] == '9' ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                              : (c == QLatin1Char(kForma[i]) || (i == 10 && c == QLatin1Char('T')));
    }
    auto parte = [&](int inicio, int tamanho) { return QStringView(texto).mid(inicio, tamanho).toInt(); };   // no copy: read for every row
    const QDate dia = ok ? QDate(parte(0, 4), parte(5, 2), parte(8, 2)) : QDate();
    const QTime hora = ok ? QTime(parte(11, 2), parte(14, 2), parte(17, 2)) : QTime();
    if (!dia.isValid() || !hora.isValid())
        throw ENcmObjetoInvalido(QStringLiteral("'%1' is not a date-time").arg(texto.left(40)).toStdString());
    return QDateTime(dia, hora);
}

QJsonValue TextoDaDataHora(const QDateTime& momento)
{
    if (!momento.isValid() || momento <= DataZero())
        return QJsonValue::Null;
    return momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

NcmObjeto NcmObjeto::DoJson(const QJsonObject& objeto)
{
    NcmObjeto o;
    // The key: eight ASCII digits given as text. A JSON number would lose its leading zero, and any
    // other text is no NCM code (and may not even fit the column).
    const QJsonValue ncm = Membro(objeto, "ncm");
    o.ncm = ncm.isString() ? ncm.toString() : QString();
    const bool oitoDigitos = o.ncm.size() == 8
        && std::all_of(o.ncm.cbegin(), o.ncm.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (!oitoDigitos)
        throw ENcmObjetoInvalido(QStringLiteral("member \"ncm\": '%1' is not a code of 8 digits").arg(Texto(ncm).left(40)).toStdString());
    o.ncmFormatado = Texto(Membro(objeto, "ncm_formatado"));
    o.descricao = Texto(Membro(objeto, "descricao"));
    o.inicioVigencia = DataHora(objeto, "inicio_vigencia");
    o.fimVigencia = DataHora(objeto, "fim_vigencia");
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
