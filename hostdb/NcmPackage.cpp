// kelba_fis.pkg_classificacao_fiscal: the procedures the NCM update screen applies its rows with.
//
// incluir_ncm(p_desc_ncm, p_igual_codigo, p_codigo_classificacao, p_ncm, p_ncm_formatado, p_formatar,
//             p_inicio_vigencia, p_fim_vigencia, p_cst_pis, p_aliquota_pis, p_aliquota_cofins)
//   adds a classification for an NCM code: key from the classification sequence; code equal to the key
//   when the installation keeps them equal (p_igual_codigo 1), else the proposed code; NCM stored
//   formatted when p_formatar is 1, else as digits; the PIS/COFINS data for natural persons from the
//   web service; the defaults of a new classification for everything else.
// atualiza_ncm(p_id_classificacao_fiscal, p_inicio_vigencia, p_fim_vigencia) sets the validity dates.
// The screens send an empty date as 30/12/1899; both store it as null.
#include "ErrorMessages.h"
#include "Services.h"
#include "Sql.h"

#include <QDateTime>

namespace hostdb {

namespace {

// Accepts a date, a date with time, or text, and returns text in one fixed form, so that both
// procedures store dates alike. Null, blank text and the screens' empty date come back as null.
QVariant dateArgument(const QVariant& value)
{
    if (sql::isNull(value))
        return {};
    QDateTime moment;
    if (value.typeId() == QMetaType::QDateTime)
        moment = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        moment = value.toDate().startOfDay();
    else {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return {};
        // The T makes "2022-04-01 10:30:00" readable as ISO. The replacement changes text itself,
        // so the second attempt, for "01/04/2022", starts again from value.
        moment = QDateTime::fromString(text.replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODate);
        if (!moment.isValid())
            moment = QDateTime::fromString(value.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!moment.isValid())
            throw db::EDatabaseError(QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected (%1)")
                                         .arg(value.toString()));
    }
    // The comparison also turns dates before 30/12/1899 into null, and it ignores the time of day.
    if (moment.date() <= QDate(1899, 12, 30))
        return {};
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Blank text counts as null, while text that is not a number throws instead of becoming zero.
QVariant numberArgument(const QVariant& value)
{
    if (sql::isNull(value) || value.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    // A decimal comma is accepted: "1,65" gives 1.65. Thousands separators are not: "1.234,5"
    // becomes "1.234.5" and is refused.
    const double n = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw db::EDatabaseError(QStringLiteral("ORA-01722: invalid number (%1)").arg(value.toString()));
    return n;
}

// Situation codes are two digits; a caller that moved one as a number lost the leading zero.
QVariant cstArgument(const QVariant& value)
{
    if (sql::isNull(value))
        return {};
    QString code = value.toString().trimmed();
    if (code.isEmpty())
        return {};
    // The number 1 arrives here as "1" and leaves as "01"; codes of other lengths pass unchanged.
    if (code.size() == 1)
        code.prepend(QLatin1Char('0'));
    return code;
}

// "01012100" becomes "0101.21.00"; a two-digit code has no such form and is returned as it came.
QString formattedNcm(const QString& digits)
{
    if (digits.size() != 8)
        return digits;
    return digits.left(4) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.mid(6, 2);
}

// Works out the NCM text, the key and the code in that order, then inserts one row. The arguments
// are read by position, as listed at the top.
QVariant includeNcm(db::sqlite::Connection& conn, const QVariantList& a)
{
    // Punctuation is dropped before the length is checked, so "0101.21.00" and "01012100" are the
    // same code. Eight digits or two are accepted.
    const QString digits = sql::isNull(a[3]) ? QString() : onlyDigits(a[3].toString());
    if (digits.size() != 8 && digits.size() != 2)
        throw db::EDatabaseError(applicationErrorMessage(20010, QStringLiteral("Código NCM inválido para inclusão: \"%1\".")
                                                                    .arg(sql::isNull(a[3]) ? QString() : a[3].toString())));
    const bool format = !sql::isNull(a[5]) && a[5].toDouble() == 1;
    const bool sameCode = !sql::isNull(a[1]) && a[1].toDouble() == 1;
    QString ncm = digits;
    if (format) {
        const QString given = sql::isNull(a[4]) ? QString() : a[4].toString().trimmed();
        // The caller's formatted text is kept only if its digits are those of the code; otherwise
        // the form is built from the digits, so the two arguments cannot disagree in the stored
        // row.
        ncm = onlyDigits(given) == digits ? given : formattedNcm(digits);
    }

    // Drawn after the NCM check, so a refused code does not reach the sequence.
    const qint64 id = conn.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fiscal"));
    QVariant code = sameCode ? QVariant(double(id)) : numberArgument(a[2]);
    // With no code proposed, the row takes the highest one in use plus one, or 1 in an empty
    // table.
    if (sql::isNull(code))
        code = sql::scalar(conn, QStringLiteral("select nvl(max(codigo_classificacao), 0) + 1 from kelba_fis.classificacao_fiscal"));

    // The argument conversions run before the statement does, so an unreadable number or date
    // throws with no row inserted.
    sql::exec(conn,
              QStringLiteral(
                  "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, "
                  "codigo_ncm, codigo_tipo_tributacao, aliquota_ipi, isencao_pis_cofins, credito_presumido_pis_cofins, "
                  "isencao_pis_cofins_fisica, credito_presumido_pc_fisica, codigo_situacao_pc_fisica, aliquota_pis_fisica, "
                  "aliquota_cofins_fisica, metodo_ajuste_pis_cofins_a, metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c, "
                  "inicio_vigencia, fim_vigencia, possui_excecao_regra_difal, forma_calculo_difal) values (:id, :descricao, "
                  ":codigo, :ncm, 1, 0, 0, 0, 0, 0, :cst, :pis, :cofins, 0, 0, 0, :inicio, :fim, 0, 'U')"),
              {{QStringLiteral("id"), double(id)},
               {QStringLiteral("descricao"), sql::isNull(a[0]) ? QVariant() : QVariant(a[0].toString())},
               {QStringLiteral("codigo"), code},
               {QStringLiteral("ncm"), ncm},
               {QStringLiteral("cst"), cstArgument(a[8])},
               {QStringLiteral("pis"), numberArgument(a[9])},
               {QStringLiteral("cofins"), numberArgument(a[10])},
               {QStringLiteral("inicio"), dateArgument(a[6])},
               {QStringLiteral("fim"), dateArgument(a[7])}});
    return {};
}

// Writes both dates on each call: an empty argument clears its column, it does not leave the old
// date in place.
QVariant updateValidity(db::sqlite::Connection& conn, const QVariantList& a)
{
    const QVariant id = numberArgument(a[0]);
    const int changed = sql::exec(conn,
                                  QStringLiteral("update kelba_fis.classificacao_fiscal set inicio_vigencia = :inicio, "
                                                 "fim_vigencia = :fim where id_classificacao_fiscal = :id"),
                                  {{QStringLiteral("id"), id},
                                   {QStringLiteral("inicio"), dateArgument(a[1])},
                                   {QStringLiteral("fim"), dateArgument(a[2])}});
    // A null key equals no row in SQL, so it ends here too, with an empty place in the message.
    // The 'f' format with no decimals prints a large key as whole digits, not with an exponent.
    if (changed == 0)
        throw db::EDatabaseError(applicationErrorMessage(20011, QStringLiteral("Classificação Fiscal %1 não encontrada.")
                                                                    .arg(sql::isNull(id) ? QString() : QString::number(id.toDouble(), 'f', 0))));
    return {};
}

}  // namespace

void registerNcmPackage(db::sqlite::Connection& conn)
{
    // The counts must cover the highest position each body reads, a[10] here and a[2] below, since
    // neither body checks the size of its list.
    conn.createFunction(QStringLiteral("kelba_fis.pkg_classificacao_fiscal.incluir_ncm"), 11, includeNcm);
    conn.createFunction(QStringLiteral("kelba_fis.pkg_classificacao_fiscal.atualiza_ncm"), 3, updateValidity);
}

}  // namespace hostdb
