// Texts for the errors the engines and the host's own rules raise, chosen by the error's kind and the
// table, column or constraint the engine named. Both the error window and kelba.pkg_erro.mensagem_erro
// answer from these tables.
#include "ErrorMessages.h"

#include "ErrorText.h"

#include <QHash>
#include <QRegularExpression>

namespace hostdb {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Keys must be lower case and carry no schema, because tableName lowers and strips the name
// before looking it up; a key written otherwise would never match. serverErrorTexts copies the
// same entries to the server under "tabela", so an entry added here reaches both engines.
const QHash<QString, QString>& tableNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("classificacao_fiscal"), QStringLiteral("Classificação Fiscal")},
        {QStringLiteral("classificacao_fiscal_cfop"), QStringLiteral("IPI por CFOP")},
        {QStringLiteral("classificacao_fis_sem_ipi"), QStringLiteral("Clientes com Suspensão de IPI")},
        {QStringLiteral("classificacao_fiscal_pc"), QStringLiteral("PIS/COFINS por CFOP")},
        {QStringLiteral("classificacao_fiscal_pc_fisica"), QStringLiteral("PIS/COFINS por CFOP (Pessoa Física)")},
        {QStringLiteral("classificacao_fiscal_cliente"), QStringLiteral("PIS/COFINS por Cliente")},
        {QStringLiteral("classificacao_fiscal_fcp"), QStringLiteral("FCP por Estado")},
        {QStringLiteral("situacao_tributaria_ipi"), QStringLiteral("Situação Tributária do IPI")},
        {QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("Situação Tributária do PIS/COFINS")},
        {QStringLiteral("natureza_receita_pis_cofins"), QStringLiteral("Natureza de Receita")},
        {QStringLiteral("observacao_pis_cofins"), QStringLiteral("Observação PIS/COFINS")},
        {QStringLiteral("cest"), QStringLiteral("CEST")},
        {QStringLiteral("cest_ncm_permitido"), QStringLiteral("NCM Permitido do CEST")},
        {QStringLiteral("ncm_ws"), QStringLiteral("Tabela NCM")},
        {QStringLiteral("empresa"), QStringLiteral("Empresa")},
        {QStringLiteral("inconsistencia_contabilizacao"), QStringLiteral("Inconsistência Contábil")},
        {QStringLiteral("cliente"), QStringLiteral("Cliente")},
        {QStringLiteral("natureza_operacao"), QStringLiteral("Natureza de Operação (CFOP)")},
        {QStringLiteral("estado"), QStringLiteral("Estado")},
        {QStringLiteral("material"), QStringLiteral("Material")},
        {QStringLiteral("produto"), QStringLiteral("Produto")},
        {QStringLiteral("kelba_session"), QStringLiteral("Sessão")},
        {QStringLiteral("config_kelba"), QStringLiteral("Configuração")},
        {QStringLiteral("permissao"), QStringLiteral("Permissão")},
    };
    return names;
}

// Keyed by the column alone, without its table, so one entry has to read well for every table that
// has the column.
const QHash<QString, QString>& columnNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("id_classificacao_fiscal"), QStringLiteral("Classificação Fiscal")},
        {QStringLiteral("codigo_classificacao"), QStringLiteral("Classificação")},
        {QStringLiteral("codigo_ncm"), QStringLiteral("NCM")},
        {QStringLiteral("ncm"), QStringLiteral("NCM")},
        {QStringLiteral("codigo_cest"), QStringLiteral("Código CEST")},
        {QStringLiteral("codigo_natureza_operacao"), QStringLiteral("CFOP")},
        {QStringLiteral("codigo_cliente"), QStringLiteral("Cliente")},
        {QStringLiteral("uf"), QStringLiteral("Estado (UF)")},
        {QStringLiteral("aliquota_fcp"), QStringLiteral("Alíquota FCP")},
        {QStringLiteral("codigo_situacao_ipi"), QStringLiteral("Situação Tributária do IPI")},
        {QStringLiteral("codigo_situacao_pis_cofins"), QStringLiteral("Situação Tributária do PIS/COFINS")},
        {QStringLiteral("codigo_situacao_pc_fisica"), QStringLiteral("Situação Tributária do PIS/COFINS (Pessoa Física)")},
        {QStringLiteral("codigo_natureza_receita"), QStringLiteral("Natureza de Receita")},
        {QStringLiteral("descricao"), QStringLiteral("Descrição")},
        {QStringLiteral("razao_social"), QStringLiteral("Razão Social")},
        {QStringLiteral("codigo_empresa"), QStringLiteral("Empresa")},
    };
    return names;
}

// Each value is a whole sentence that checkText returns as it stands, unlike the table and column
// words, which are fitted into a sentence by the caller.
const QHash<QString, QString>& checkTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("ck_fcp_aliquota"), QStringLiteral("A alíquota de FCP não pode ser zero.")},
        {QStringLiteral("ck_classificacao_tipo"),
         QStringLiteral("O tipo de tributação do IPI deve ser 1 (Tributado), 2 (Isento) ou 3 (Outros).")},
        {QStringLiteral("ck_classificacao_difal"),
         QStringLiteral("A forma de cálculo do DIFAL deve ser U (Base Única) ou D (Base Dupla).")},
        {QStringLiteral("ck_cliente_tipo_pessoa"), QStringLiteral("O tipo de pessoa deve ser F (Física) ou J (Jurídica).")},
        {QStringLiteral("ck_natureza_operacao_operacao"), QStringLiteral("A operação deve ser E (Entrada) ou S (Saída).")},
    };
    return texts;
}

namespace {

// Takes what follows the last dot, in lower case: "KELBA_FIS.CEST_NCM_PERMITIDO" becomes
// "cest_ncm_permitido" and reads "NCM Permitido do CEST". A table with no entry is shown by its
// bare lower-case name.
QString tableName(const QString& qualified)
{
    const QString bare = qualified.section(QLatin1Char('.'), -1).toLower();
    return tableNames().value(bare, bare);
}

QString columnName(const QString& column)
{
    const QString bare = column.trimmed().section(QLatin1Char('.'), -1).toLower();
    if (columnNames().contains(bare))
        return columnNames().value(bare);
    // A column without an entry still gives readable words: "DATA_INICIO" becomes "data inicio".
    QString words = bare;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words;
}

QString checkText(const QString& constraint)
{
    const QString key = constraint.trimmed().section(QLatin1Char('.'), -1).toLower();
    if (checkTexts().contains(key))
        return checkTexts().value(key);
    // The unlisted constraint is quoted with its schema and original case, not the lowered key, so
    // that it can be found in the database.
    return QStringLiteral("Um valor informado não é aceito pela regra \"%1\" do banco de dados. Verifique os dados informados.")
        .arg(constraint.trimmed());
}

// The key's table and its columns in the user's words.
QString uniqueText(const QString& table, const QStringList& columns)
{
    // readErrorText gives no table or columns for ORA-00001, so the sentence with names would have
    // blanks in it.
    if (columns.isEmpty())
        return QStringLiteral("Já existe um registro com os dados informados.");
    QStringList names;
    for (const QString& column : columns)
        names << columnName(column);
    // For "kelba_fis.classificacao_fiscal_fcp" with ID_CLASSIFICACAO_FISCAL and UF this says "FCP
    // por Estado com os mesmos valores de Classificação Fiscal, Estado (UF)". The three values go
    // into one arg call, which fills the places in a single pass, so a percent sign in a name is
    // not taken for another place.
    return QStringLiteral("Já existe um registro de %1 com %2 %3. Verifique os dados informados.")
        .arg(tableName(table), names.size() > 1 ? QStringLiteral("os mesmos valores de") : QStringLiteral("o mesmo valor de"),
             names.join(QStringLiteral(", ")));
}

// A constraint as "schema.name": the server names it apart from its schema, which its table carries.
QString qualifiedConstraint(const db::EngineErrorDetail& error)
{
    // Left alone when the constraint already has its schema or the table has none to lend.
    // Otherwise table "kelba_fis.cest" and constraint "ck_x" give "kelba_fis.ck_x"; childTable
    // matches nothing without that prefix.
    if (error.constraint.contains(QLatin1Char('.')) || !error.table.contains(QLatin1Char('.')))
        return error.constraint;
    return error.table.section(QLatin1Char('.'), 0, 0) + QLatin1Char('.') + error.constraint;
}

// The host names its foreign keys <schema>.FK$<child table>$<column>: the table that uses the row.
QString childTable(const QString& constraint)
{
    // The captured name cannot contain "$", so it ends at the second one:
    // "KELBA_FIS.FK$CLASSIFICACAO_FISCAL_FCP$UF" gives "classificacao_fiscal_fcp". Nothing is
    // required after that "$", because readErrorText passes on the name cut right there. A
    // constraint named in another way gives an empty string.
    static const QRegularExpression name(QStringLiteral("^[\\w#]+\\.FK\\$([\\w#]+)\\$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(constraint.trimmed());
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString firstLine(const QString& text)
{
    // Only the first line is quoted to the user, cut to 200 characters before the dots are added.
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.size() > 200)
        line = line.left(200) + QStringLiteral("...");
    return line;
}

}  // namespace

// Picks the sentence by kind. A case that lacks the detail its sentence needs breaks out of the
// switch to the last return, which quotes the raw message, so no path returns an empty text.
QString userMessage(const db::EngineErrorDetail& error, const QString& raw)
{
    // Tested before the kind, so a blank message gets this text even when the detail is filled in.
    // A null argument to the SQL function arrives here as an empty string.
    if (raw.trimmed().isEmpty())
        return QStringLiteral("Ocorreu um erro inesperado no banco de dados.");
    switch (error.kind) {
    case db::ErrorKind::Application:
    case db::ErrorKind::SaveConflict:
        // The host's own rules write their text for the user.
        if (!error.text.isEmpty())
            return error.text;
        break;
    case db::ErrorKind::Unique:
        return uniqueText(error.table, error.columns);
    case db::ErrorKind::ForeignKey:
        // The kind covers two opposite situations: a row that points to a code that does not
        // exist, and a row that others still point to. Only the second can name a table.
        if (!error.stillReferenced)
            return QStringLiteral("Um código informado não existe no cadastro relacionado. Verifique os códigos informados.");
        // The table named is the one that uses the row, read from the constraint and not from
        // error.table.
        if (const QString child = childTable(qualifiedConstraint(error)); !child.isEmpty())
            return QStringLiteral("Este registro não pode ser excluído porque está sendo usado no cadastro de %1.").arg(tableName(child));
        return QStringLiteral("Este registro não pode ser excluído porque está sendo usado em outro cadastro.");
    case db::ErrorKind::NotNull:
        if (error.column.isEmpty())
            break;
        // The ORA-01400 reading fills in the column alone, hence the shorter sentence.
        if (error.table.isEmpty())
            return QStringLiteral("O campo %1 é obrigatório. Por favor, informe-o.").arg(columnName(error.column));
        return QStringLiteral("O campo %1 de %2 é obrigatório. Por favor, informe-o.").arg(columnName(error.column), tableName(error.table));
    case db::ErrorKind::Check:
        return checkText(qualifiedConstraint(error));
    case db::ErrorKind::LockTimeout:
        return QStringLiteral("Os dados estão sendo gravados por outro usuário. Aguarde alguns instantes e tente novamente.");
    case db::ErrorKind::Deadlock:
        return QStringLiteral("Outro usuário gravava os mesmos dados ao mesmo tempo e a operação foi desfeita. Tente novamente.");
    case db::ErrorKind::ConnectionLost:
        return QStringLiteral("A conexão com o banco de dados foi perdida. Verifique a rede e entre novamente no sistema.");
    case db::ErrorKind::Other:
        break;
    }
    // Trimmed before firstLine, since a leading line break would otherwise leave an empty first
    // line to quote.
    return QStringLiteral("Não foi possível concluir a operação. Erro do banco de dados: %1").arg(firstLine(raw.trimmed()));
}

// readErrorText recognises the result only for numbers from 20000 to 20999, and reads the text
// back only up to its first line break. The text is filled in last so that a "%1" inside it stays
// as written.
QString applicationErrorMessage(int number, const QString& text) { return QStringLiteral("ORA-%1: %2").arg(number).arg(text); }

QString userMessage(const QString& raw) { return userMessage(readErrorText(raw), raw); }

}  // namespace hostdb
