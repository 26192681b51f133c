/*
 * Turns dataset rows of a classification and its dependent lists into plain structs and checks
 * them, giving back the violations found. The Le functions copy the current row, so they must run
 * while the dataset stands on the row to be saved and is still in its insert or edit state. The
 * Valida overloads then work on the copy and append to a vector in checking order; an empty vector
 * means nothing was found. Rules about situations, revenue natures and repeated rows also query
 * the database when they run, so their answer depends on what is stored at that moment.
 */
#include "fiscal/rules/ValidaClassificacao.h"

#include "db/TQuery.h"

namespace Classificacao {

namespace {

// Counts only the characters 0 to 9, so masks do not matter: "8471.30.12" gives 8. Letters and
// blanks are skipped too, not refused, so "84ab" gives 2.
qsizetype digitos(const QString& texto)
{
    qsizetype n = 0;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9') ++n;
    return n;
}

QString texto(db::TQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

// A null field becomes an empty QVariant, so that isNull() on the copy tells a missing key from a
// key of 0.
QVariant valor(db::TQuery& q, const QString& campo)
{
    const db::TField& f = q.FieldByName(campo);
    return f.IsNull() ? QVariant() : f.AsVariant();
}

// The PIS/COFINS situation a revenue nature belongs to, as text; empty when the nature is gone.
QString situacaoDaNatureza(const QVariant& idNatureza)
{
    db::TQuery q(nullptr, QStringLiteral("Q_SituacaoDaNatureza"));
    q.SQL().Add(QStringLiteral("select n.codigo_situacao_pis_cofins from kelba_fis.natureza_receita_pis_cofins n"));
    q.SQL().Add(QStringLiteral(" where n.id_natureza_receita_pis_cofins = :id_natureza_receita_pis_cofins"));
    // The key is bound as a double, which holds whole numbers exactly up to 2^53.
    q.ParamByName(QStringLiteral("id_natureza_receita_pis_cofins")).SetAsFloat(idNatureza.toDouble());
    q.Open();
    // A nature with no row gives an empty text, which differs from any filled situation, so
    // naturezaForaDaSituacao then reports it as not belonging.
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// A revenue nature, when set, must belong to its side's situation.
bool naturezaForaDaSituacao(const QVariant& idNatureza, const QString& situacao)
{
    // The null test comes first so that a row without a nature costs no query. The codes are
    // compared as text: "6" and "06" would be two different situations.
    return !idNatureza.isNull() && situacaoDaNatureza(idNatureza) != situacao;
}

// Looks in the row's own list for another row with the same CFOP and classification. Leaving out
// the row's own key is what lets a stored row be saved again with its CFOP unchanged.
bool cfopRepetido(const LinhaPorCfop& v)
{
    // Table and key are the screen's own names, never typed by the user.
    db::TQuery q(nullptr, QStringLiteral("Q_CFOPDuplicado"));
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // values compared are all bound.
    q.SQL().Add(QStringLiteral("select /*PRG #1501*/ 1 from %1").arg(v.tabela));
    q.SQL().Add(QStringLiteral(" where codigo_natureza_operacao = :codigo_natureza_operacao"));
    q.SQL().Add(QStringLiteral("   and id_classificacao_fiscal = :id_classificacao_fiscal"));
    // QString::arg replaces both %1 marks, so the key column also names its parameter:
    // ID_CLASSIFICACAO_PC gives "and ID_CLASSIFICACAO_PC <> :ID_CLASSIFICACAO_PC". The
    // ParamByName(v.chave) below depends on that. A null key is bound as 0, so every stored row
    // with another key then counts as a different row.
    q.SQL().Add(QStringLiteral("   and %1 <> :%1").arg(v.chave));
    q.ParamByName(QStringLiteral("codigo_natureza_operacao")).SetAsString(v.cfop);
    q.ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsFloat(v.idClassificacao.toDouble());
    q.ParamByName(v.chave).SetAsFloat(v.id.toDouble());
    q.Open();
    return !q.IsEmpty();
}

// Does not leave out the row being saved, unlike cfopRepetido: a stored row would find itself.
// Call it only for a row being inserted, as Valida does by testing nova first.
bool clienteRepetido(const VariacaoPorCliente& r)
{
    db::TQuery q(nullptr, QStringLiteral("Q_ClienteExiste"));
    q.SQL().Add(QStringLiteral("select 1 from kelba_fis.classificacao_fiscal_cliente"));
    q.SQL().Add(QStringLiteral(" where id_classificacao_fiscal = :id_classificacao_fiscal and codigo_cliente = :codigo_cliente"));
    q.ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsFloat(r.idClassificacao.toDouble());
    q.ParamByName(QStringLiteral("codigo_cliente")).SetAsFloat(r.codigoCliente);
    q.Open();
    return !q.IsEmpty();
}

// Like clienteRepetido, this would find the row itself once stored, so it is only meaningful for a
// new row.
bool ufRepetida(const AliquotaFcp& r)
{
    db::TQuery q(nullptr, QStringLiteral("Q_UFExiste"));
    q.SQL().Add(QStringLiteral("select 1 from kelba_fis.classificacao_fiscal_fcp"));
    q.SQL().Add(QStringLiteral(" where id_classificacao_fiscal = :id_classificacao_fiscal and Uf = :Uf"));
    q.ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsFloat(r.idClassificacao.toDouble());
    q.ParamByName(QStringLiteral("Uf")).SetAsString(r.uf);
    q.Open();
    return !q.IsEmpty();
}

}  // namespace

Registro Registro::Le(db::TQuery& c)
{
    Registro r;
    const db::TField& ncm = c.FieldByName(QStringLiteral("CODIGO_NCM"));
    // A null NCM leaves the optional empty, which lets Valida tell a code never given from one
    // with the wrong number of digits.
    if (!ncm.IsNull()) r.codigoNcm = ncm.AsString();
    r.codigoCest = texto(c, "CODIGO_CEST");
    r.situacaoPisCofins = texto(c, "CODIGO_SITUACAO_PIS_COFINS");
    r.codigoNaturezaReceita = texto(c, "CODIGO_NATUREZA_RECEITA");
    // The nature is read twice, as key and as code, because the rules use both: the code to see
    // whether one was given, the key to look up the situation it belongs to.
    r.idNaturezaReceita = valor(c, QStringLiteral("ID_NATUREZA_RECEITA_PIS_COFINS"));
    r.situacaoPcFisica = texto(c, "CODIGO_SITUACAO_PC_FISICA");
    r.codigoNaturezaReceitaFisica = texto(c, "CODIGO_NATUREZA_RECEITA_FISICA");
    r.idNaturezaReceitaFisica = valor(c, QStringLiteral("ID_NATUREZA_RECEITA_PC_FISICA"));
    r.inicioVigencia = c.FieldByName(QStringLiteral("INICIO_VIGENCIA")).AsDateTime();
    r.fimVigencia = c.FieldByName(QStringLiteral("FIM_VIGENCIA")).AsDateTime();
    return r;
}

// The caller names the table and its key column because the same rule serves several lists. Both
// travel with the row, since cfopRepetido builds its SQL from them.
LinhaPorCfop LinhaPorCfop::Le(db::TQuery& l, const QString& tabela, const QString& chave)
{
    LinhaPorCfop r;
    r.tabela = tabela;
    r.chave = chave;
    r.id = valor(l, chave);
    r.idClassificacao = valor(l, QStringLiteral("ID_CLASSIFICACAO_FISCAL"));
    r.cfop = texto(l, "CODIGO_NATUREZA_OPERACAO");
    return r;
}

VariacaoPorCfop VariacaoPorCfop::Le(db::TQuery& v, const QString& tabela, const QString& chave)
{
    VariacaoPorCfop r;
    // Reads the same current row, so the repeated-CFOP rule can run on this part alone through its
    // own Valida.
    r.linha = LinhaPorCfop::Le(v, tabela, chave);
    r.situacaoPisCofins = texto(v, "CODIGO_SITUACAO_PIS_COFINS");
    r.codigoNaturezaReceita = texto(v, "CODIGO_NATUREZA_RECEITA");
    r.idNaturezaReceita = valor(v, QStringLiteral("id_natureza_receita_pis_cofins"));
    return r;
}

VariacaoPorCliente VariacaoPorCliente::Le(db::TQuery& v, bool naturezaExigida)
{
    VariacaoPorCliente r;
    // The insert state is visible only until the row is posted, so it is recorded here; reading
    // the row after the post would turn off the repeated-customer rule.
    r.nova = v.State() == db::TDataSetState::Insert;
    r.idClassificacao = valor(v, QStringLiteral("id_classificacao_fiscal"));
    r.codigoCliente = v.FieldByName(QStringLiteral("codigo_cliente")).AsFloat();
    r.situacaoPisCofins = texto(v, "codigo_situacao_pis_cofins");
    // Comes from the caller, not from the row. Valida takes it as given and does not look the
    // situation up again for a customer's variation.
    r.naturezaExigida = naturezaExigida;
    r.idNaturezaReceita = v.FieldByName(QStringLiteral("id_natureza_receita_pis_cofins")).AsFloat();
    return r;
}

AliquotaFcp AliquotaFcp::Le(db::TQuery& a, const QString& descricaoClassificacao)
{
    AliquotaFcp r;
    // Recorded before the post for the same reason as in the customer's variation: the
    // repeated-state rule runs only when this is true.
    r.nova = a.State() == db::TDataSetState::Insert;
    r.idClassificacao = valor(a, QStringLiteral("id_classificacao_fiscal"));
    // Takes no part in any rule; it only completes the message of a repeated state.
    r.descricaoClassificacao = descricaoClassificacao;
    r.uf = texto(a, "uf");
    r.aliquotaFcp = a.FieldByName(QStringLiteral("aliquota_fcp")).AsFloat();
    return r;
}

// Runs a query at each call with a filled code and keeps no result, so callers do their cheaper
// tests first.
SituacaoPisCofins FatosDaSituacaoPisCofins(const QString& codigoSituacaoPisCofins)
{
    if (codigoSituacaoPisCofins.isEmpty()) return {};
    db::TQuery q(nullptr, QStringLiteral("Q_SituacaoPisCofins"));
    q.SQL().Add(QStringLiteral("select codigo_tipo_tributacao, tributado_aliquota_zero from kelba_fis.situacao_tributaria_pis_cofins"));
    // A code registered only for another operation finds no row here and gets the default answer,
    // which requires nothing.
    q.SQL().Add(QStringLiteral(" where CODIGO_SITUACAO_PIS_COFINS = :codigo and OPERACAO = 'S'"));
    q.ParamByName(QStringLiteral("codigo")).SetAsString(codigoSituacaoPisCofins);
    q.Open();
    if (q.IsEmpty()) return {};
    const double tipo = q.Fields(0).AsFloat();
    const double zero = q.Fields(1).AsFloat();
    // Type 1 requires a nature only together with the zero-rate flag: (1, 1) gives true and (1, 0)
    // false. Type 2 gives true whatever the flag, and any other type gives false.
    return {(tipo == 1 && zero == 1) || tipo == 2};
}

std::optional<SituacaoIpi> FatosDaSituacaoIpi(const QString& codigoSituacaoIpi)
{
    db::TQuery q(nullptr, QStringLiteral("Q_SituacaoIpi"));
    q.DatabaseName = QStringLiteral("data_base");
    q.SQL().Add(QStringLiteral("select codigo_tipo_tributacao, descricao, tributado_aliquota_zero"));
    q.SQL().Add(QStringLiteral("  from kelba_fis.situacao_tributaria_IPI"));
    q.SQL().Add(QStringLiteral(" where codigo_situacao_ipi = :codigo_situacao"));
    q.ParamByName(QStringLiteral("codigo_situacao")).SetAsString(codigoSituacaoIpi);
    q.Open();
    // No row gives nullopt, which callers must keep apart from a registered situation whose type
    // is null.
    if (q.IsEmpty()) return std::nullopt;
    SituacaoIpi s;
    s.descricao = q.FieldByName(QStringLiteral("descricao")).AsVariant();
    const db::TField& tipo = q.FieldByName(QStringLiteral("codigo_tipo_tributacao"));
    // A null type is left unset instead of becoming 0, so that a screen can tell a type left to
    // the user from one fixed by the situation.
    if (!tipo.IsNull()) s.tipoTributacao = tipo.AsInteger();
    s.tributadoAliquotaZero = q.FieldByName(QStringLiteral("tributado_aliquota_zero")).AsInteger();
    return s;
}

Mensagem MensagemErroNaturezaReceita()
{
    // The texts fill Mensagem by position: Portuguese, Spanish, English. Swapped texts would still
    // compile, so keep this order wherever a message is built.
    return {QStringLiteral("Para Situação Tributária de PIS/Cofins de Saída \"Tributada com alíquota Zero\" ou \"Isenta\"  é obrigatório "
                           "informar a Natureza Receita Não Tributada!"),
            QStringLiteral("Para Situación Tributaria de PIS/Cofins de Salida \"Tributada con alícuota Cero\" o \"Exenta\" es obligatorio "
                           "informar la Naturaleza de Ingreso No Tributado!"),
            QStringLiteral("For an output PIS/Cofins tax situation \"Taxed at zero rate\" or \"Exempt\" the nature of non-taxed revenue "
                           "is required!")};
}

// "01.001.00" has 7 digits and passes. Text that is not empty but holds no digit, even a single
// blank, counts 0 and is refused.
bool CestValido(const QString& codigoCest) { return codigoCest.isEmpty() || digitos(codigoCest) == 7; }

Mensagem MensagemCestInvalido()
{
    return {QStringLiteral("Código CEST inválido, é necessário informar 7 digitos!"),
            QStringLiteral("¡Código CEST inválido, es necesario informar 7 dígitos!"), QStringLiteral("Invalid CEST code: it must have 7 digits!")};
}

// Gathers every violation instead of stopping at the first. Since a screen shows the first one,
// moving a check changes which message the user sees.
std::vector<Violacao> Valida(const Registro& r)
{
    std::vector<Violacao> v;
    if (!r.codigoNcm)
        v.push_back({QStringLiteral("CODIGO_NCM"),
                     {QStringLiteral("Por favor informe o código NCM da Classificação Fiscal!"),
                      QStringLiteral("¡Por favor informe el código NCM de la Clasificación Fiscal!"),
                      QStringLiteral("Please enter the NCM code of the tax classification!")}});
    // A chapter (2 digits) or a whole code (8).
    const qsizetype ncm = digitos(r.codigoNcm.value_or(QString()));
    // A null NCM counts 0 digits, so it gets this violation as well, after the one for the missing
    // code.
    if (ncm != 8 && ncm != 2)
        v.push_back({QStringLiteral("CODIGO_NCM"),
                     {QStringLiteral("Código NCM inválido, é necessário informar 8 ou 2 digitos!"),
                      QStringLiteral("¡Código NCM inválido, es necesario informar 8 o 2 dígitos!"),
                      QStringLiteral("Invalid NCM code: it must have 8 or 2 digits!")}});
    if (!CestValido(r.codigoCest)) v.push_back({QStringLiteral("CODIGO_CEST"), MensagemCestInvalido()});

    // The situation is looked up only when the nature's code is empty, which saves a query on rows
    // already filled in.
    if (r.codigoNaturezaReceita.isEmpty() && obrigaNaturezaReceitaNTributada(r.situacaoPisCofins))
        v.push_back({QStringLiteral("CODIGO_NATUREZA_RECEITA"), MensagemErroNaturezaReceita(), Gravidade::Aviso});
    // The same rule for the natural-person side, with its own situation and nature; the two sides
    // are judged independently.
    if (r.codigoNaturezaReceitaFisica.isEmpty() && obrigaNaturezaReceitaNTributada(r.situacaoPcFisica))
        v.push_back({QStringLiteral("CODIGO_NATUREZA_RECEITA_FISICA"), MensagemErroNaturezaReceita(), Gravidade::Aviso});

    // Works from the nature's key, whereas the required-nature rule works from its code. No
    // severity is given, so the default Erro applies.
    if (naturezaForaDaSituacao(r.idNaturezaReceita, r.situacaoPisCofins))
        v.push_back({QStringLiteral("ID_NATUREZA_RECEITA_PIS_COFINS"),
                     {QStringLiteral("ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de "
                                     "PIS/COFINS informada. Por favor Verifique"),
                      QStringLiteral("ATENCIÓN: El código de Naturaleza de Ingreso No Tributado no pertenece a la Situación Tributaria "
                                     "de PIS/COFINS informada. Por favor verifique"),
                      QStringLiteral("WARNING: The nature of non-taxed revenue does not belong to the PIS/COFINS tax situation "
                                     "given. Please check")}});
    if (naturezaForaDaSituacao(r.idNaturezaReceitaFisica, r.situacaoPcFisica))
        v.push_back({QStringLiteral("ID_NATUREZA_RECEITA_PC_FISICA"),
                     {QStringLiteral("ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de "
                                     "PIS/COFINS(Consumidor Final/Pessoa Física) informada. Por favor Verifique"),
                      QStringLiteral("ATENCIÓN: El código de Naturaleza de Ingreso No Tributado no pertenece a la Situación Tributaria "
                                     "de PIS/COFINS(Consumidor Final/Persona Física) informada. Por favor verifique"),
                      QStringLiteral("WARNING: The nature of non-taxed revenue does not belong to the PIS/COFINS (final "
                                     "consumer/natural person) tax situation given. Please check")}});

    // Equal dates pass; either one empty skips the rule.
    if (r.inicioVigencia.isValid() && r.fimVigencia.isValid() && r.fimVigencia < r.inicioVigencia)
        v.push_back({QStringLiteral("FIM_VIGENCIA"),
                     {QStringLiteral("ATENÇÃO: Data de vigência inicial maior que a data de vigência final. Por favor Verifique"),
                      QStringLiteral("ATENCIÓN: Fecha de vigencia inicial mayor que la fecha de vigencia final. Por favor verifique"),
                      QStringLiteral("WARNING: The start of validity is after its end. Please check")}});
    return v;
}

// Has a single rule, used directly for lists with no revenue nature and through VariacaoPorCfop
// for the others.
std::vector<Violacao> Valida(const LinhaPorCfop& r)
{
    std::vector<Violacao> v;
    if (cfopRepetido(r))
        v.push_back({QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                     {QStringLiteral("ATENÇÃO: CFOP já Cadastrado. Por favor Verifique"), QStringLiteral("ATENCIÓN: CFOP ya registrado. Por favor verifique"),
                      QStringLiteral("WARNING: CFOP already registered. Please check")}});
    return v;
}

std::vector<Violacao> Valida(const VariacaoPorCfop& r)
{
    std::vector<Violacao> v;
    if (r.codigoNaturezaReceita.isEmpty() && obrigaNaturezaReceitaNTributada(r.situacaoPisCofins))
        v.push_back({QStringLiteral("CODIGO_NATUREZA_RECEITA"), MensagemErroNaturezaReceita(), Gravidade::Aviso});
    if (naturezaForaDaSituacao(r.idNaturezaReceita, r.situacaoPisCofins))
        v.push_back({QStringLiteral("id_natureza_receita_pis_cofins"),
                     {QStringLiteral("ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária informada. Por "
                                     "favor Verifique"),
                      QStringLiteral("ATENCIÓN: El código de Naturaleza de Ingreso No Tributado no pertenece a la Situación Tributaria "
                                     "informada. Por favor verifique"),
                      QStringLiteral("WARNING: The nature of non-taxed revenue code does not belong to the tax situation entered. "
                                     "Please check")}});
    // Appended last, so a problem with the nature is shown before a repeated CFOP. The list
    // returned by the inner call lives until the loop ends, so its items can be moved out.
    for (Violacao& repetido : Valida(r.linha)) v.push_back(std::move(repetido));
    return v;
}

std::vector<Violacao> Valida(const VariacaoPorCliente& r)
{
    std::vector<Violacao> v;
    // A code of 0 stands for no customer chosen.
    if (r.codigoCliente == 0)
        v.push_back({QStringLiteral("codigo_cliente"),
                     {QStringLiteral("ATENÇÃO: É necessário informar o campo Cliente! Por favor verifique."),
                      QStringLiteral("ATENCIÓN: ¡Es necesario informar el campo Cliente! Por favor verifique."),
                      QStringLiteral("WARNING: The Customer field is required! Please check.")},
                     Gravidade::Informacao});
    // Trimmed first, so a situation made only of blanks counts as missing.
    if (r.situacaoPisCofins.trimmed().isEmpty())
        v.push_back({QStringLiteral("codigo_situacao_pis_cofins"),
                     {QStringLiteral("ATENÇÃO: É necessário informar o campo Situacao Tributária! Por favor verifique."),
                      QStringLiteral("ATENCIÓN: ¡Es necesario informar el campo Situación Tributaria! Por favor verifique."),
                      QStringLiteral("WARNING: The Tax Situation field is required! Please check.")},
                     Gravidade::Informacao});
    // Here the key decides, with 0 meaning none, and only when the caller said that the situation
    // takes a nature.
    if (r.naturezaExigida && r.idNaturezaReceita == 0)
        v.push_back({QStringLiteral("id_natureza_receita_pis_cofins"),
                     {QStringLiteral("ATENÇÃO: É necessário informar o campo Natureza Receita Não Tributada! Por favor verifique."),
                      QStringLiteral("ATENCIÓN: ¡Es necesario informar el campo Naturaleza de Ingreso No Tributado! Por favor verifique."),
                      QStringLiteral("WARNING: The Nature of Non-taxed Revenue field is required! Please check.")},
                     Gravidade::Informacao});
    // The test of nova must stay in front: the query would otherwise find the stored row being
    // edited and refuse it.
    if (r.nova && clienteRepetido(r))
        v.push_back({QStringLiteral("codigo_cliente"),
                     {QStringLiteral("ATENÇÃO: O Cliente informado já foi cadastrado! Selecione outro cliente ou altere o registro existente."),
                      QStringLiteral("ATENCIÓN: ¡El Cliente informado ya fue registrado! Seleccione otro cliente o modifique el registro existente."),
                      QStringLiteral("WARNING: The customer given is already registered! Choose another customer or change the existing record.")},
                     Gravidade::Confirmacao});
    return v;
}

std::vector<Violacao> Valida(const AliquotaFcp& r)
{
    std::vector<Violacao> v;
    // A rate of exactly 0 counts as not filled in, so a state cannot be registered with a zero
    // rate.
    if (r.aliquotaFcp == 0)
        v.push_back({QStringLiteral("aliquota_fcp"),
                     {QStringLiteral("ATENÇÃO: É necessário informar o campo \"% Aliquota\"! Por favor verifique."),
                      QStringLiteral("ATENCIÓN: ¡Es necesario informar el campo \"% Alícuota\"! Por favor verifique."),
                      QStringLiteral("WARNING: The \"% Rate\" field is required! Please check.")},
                     Gravidade::Informacao});
    if (r.nova && ufRepetida(r)) {
        // The classification as "(key) description.", its key written as the screens write numbers.
        const QString classificacao = QString::number(r.idClassificacao.toDouble(), 'g', 15) + QStringLiteral(") ") + r.descricaoClassificacao + QStringLiteral(".");
        // Each text opens the parenthesis that classificacao closes: key 12 with description
        // "Bebidas" ends the message as "(12) Bebidas.". With 15 significant digits, a whole key
        // of up to 15 digits is written without an exponent.
        v.push_back({QStringLiteral("uf"),
                     {QStringLiteral("ATENÇÃO: A UF informada já foi cadastrada para Classificação Fiscal: (") + classificacao,
                      QStringLiteral("ATENCIÓN: La UF informada ya fue registrada para la Clasificación Fiscal: (") + classificacao,
                      QStringLiteral("WARNING: The state given is already registered for the Tax Classification: (") + classificacao},
                     Gravidade::Aviso});
    }
    return v;
}

}  // namespace Classificacao
