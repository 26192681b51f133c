// Texts for the errors the engine and the host's own rules raise. The raw messages come either from
// SQLite ("UNIQUE constraint failed: kelba_fis.x.col") or in Oracle's form ("ORA-02292: ..."), which the
// host's triggers use and a real server would send.
#include "ErrorMessages.h"

#include "Services.h"
#include "Sql.h"

#include <QHash>
#include <QRegularExpression>

namespace hostdb {

namespace {

QString tableName(const QString& qualified)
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
    const QString bare = qualified.section(QLatin1Char('.'), -1).toLower();
    return names.value(bare, bare);
}

QString columnName(const QString& column)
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
    const QString bare = column.trimmed().section(QLatin1Char('.'), -1).toLower();
    if (names.contains(bare))
        return names.value(bare);
    QString words = bare;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words;
}

QString checkText(const QString& constraint)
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
    const QString key = constraint.trimmed().section(QLatin1Char('.'), -1).toLower();
    if (texts.contains(key))
        return texts.value(key);
    return QStringLiteral("Um valor informado não é aceito pela regra \"%1\" do banco de dados. Verifique os dados informados.")
        .arg(constraint.trimmed());
}

// "kelba_fis.x.A, kelba_fis.x.B" -> table of the first, and the friendly column names.
QString uniqueText(const QString& list)
{
    const QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("Já existe um registro com os dados informados.");
    const QString first = parts.front().trimmed();
    const QString table = tableName(first.section(QLatin1Char('.'), 0, -2));
    QStringList columns;
    for (const QString& part : parts)
        columns << columnName(part);
    return QStringLiteral("Já existe um registro de %1 com %2 %3. Verifique os dados informados.")
        .arg(table, columns.size() > 1 ? QStringLiteral("os mesmos valores de") : QStringLiteral("o mesmo valor de"),
             columns.join(QStringLiteral(", ")));
}

QString firstLine(const QString& text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.size() > 200)
        line = line.left(200) + QStringLiteral("...");
    return line;
}

bool mentions(const QString& text, const char* word)
{
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word)),
                              QRegularExpression::CaseInsensitiveOption)
        .match(text)
        .hasMatch();
}

}  // namespace

QString userMessage(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Ocorreu um erro inesperado no banco de dados.");

    // The host's own rules: the text after the code is written for the user.
    static const QRegularExpression application(QStringLiteral("ORA-20\\d{3}:\\s*([^\\n]*)"));
    if (auto m = application.match(text); m.hasMatch() && !m.captured(1).trimmed().isEmpty())
        return m.captured(1).trimmed();

    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed:\\s*([^\\n]+)"));
    if (auto m = unique.match(text); m.hasMatch())
        return uniqueText(m.captured(1));
    if (text.contains(QLatin1String("ORA-00001")))
        return uniqueText(QString());

    // The host names its foreign keys FK$<child table>$<column>.
    static const QRegularExpression childFound(QStringLiteral("ORA-02292:.*\\([\\w#]+\\.FK\\$([\\w#]+)\\$"));
    if (auto m = childFound.match(text); m.hasMatch())
        return QStringLiteral("Este registro não pode ser excluído porque está sendo usado no cadastro de %1.")
            .arg(tableName(m.captured(1).toLower()));
    if (text.contains(QLatin1String("ORA-02292")))
        return QStringLiteral("Este registro não pode ser excluído porque está sendo usado em outro cadastro.");
    if (text.contains(QLatin1String("ORA-02291")))
        return QStringLiteral("Um código informado não existe no cadastro relacionado. Verifique os códigos informados.");
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive)) {
        // Deleting a row still in use is reported by the host's triggers above; SQLite's own message,
        // which names no table, is then about a code that does not exist, unless the statement
        // quoted with it says otherwise.
        if (mentions(text, "delete"))
            return QStringLiteral("Este registro não pode ser excluído porque está sendo usado em outro cadastro.");
        return QStringLiteral("Um código informado não existe no cadastro relacionado. Verifique os códigos informados.");
    }

    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed:\\s*([^\\s,]+)"));
    if (auto m = notNull.match(text); m.hasMatch()) {
        const QString qualified = m.captured(1);
        return QStringLiteral("O campo %1 de %2 é obrigatório. Por favor, informe-o.")
            .arg(columnName(qualified), tableName(qualified.section(QLatin1Char('.'), 0, -2)));
    }
    static const QRegularExpression oracleNull(QStringLiteral("ORA-01400:.*\\.\"?(\\w+)\"?\\)"));
    if (auto m = oracleNull.match(text); m.hasMatch())
        return QStringLiteral("O campo %1 é obrigatório. Por favor, informe-o.").arg(columnName(m.captured(1)));

    static const QRegularExpression check(QStringLiteral("CHECK constraint failed:\\s*([^\\n]+)"));
    if (auto m = check.match(text); m.hasMatch())
        return checkText(m.captured(1));
    static const QRegularExpression oracleCheck(QStringLiteral("ORA-02290:.*\\(([\\w.$#]+)\\)"));
    if (auto m = oracleCheck.match(text); m.hasMatch())
        return checkText(m.captured(1));

    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("ORA-00054")))
        return QStringLiteral("Os dados estão sendo gravados por outro usuário. Aguarde alguns instantes e tente novamente.");

    return QStringLiteral("Não foi possível concluir a operação. Erro do banco de dados: %1").arg(firstLine(text));
}

void registerErrorMessages(db::sqlite::Connection& conn)
{
    conn.createFunction(QStringLiteral("kelba.pkg_erro.mensagem_erro"), 1, [](db::sqlite::Connection&, const QVariantList& args) {
        return QVariant(userMessage(sql::isNull(args[0]) ? QString() : args[0].toString()));
    });
}

}  // namespace hostdb
