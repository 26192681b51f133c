// The save rules of a classification and of its PIS/COFINS variations by CFOP, without a window: a
// record as plain values in, what is wrong out, with the texts the screens show.
#include "TestHostDatabase.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "fiscal/rules/ValidaClassificacao.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using Classificacao::Gravidade;
using Classificacao::Registro;
using Classificacao::VariacaoPorCfop;
using Classificacao::Violacao;

namespace {

// Tests compare these texts whole, prefixed with the field name, so a changed accent, space or
// full stop in a rule's message fails here.
const QString kNcmAusente = QStringLiteral("Por favor informe o código NCM da Classificação Fiscal!");
// A null NCM draws this text as well as the one above; an empty or wrongly sized one draws this
// text alone.
const QString kNcmInvalido = QStringLiteral("Código NCM inválido, é necessário informar 8 ou 2 digitos!");
const QString kCestInvalido = QStringLiteral("Código CEST inválido, é necessário informar 7 digitos!");
// The two spaces before "é" are part of the expected text. Both the legal person's and the natural
// person's situation use this message; the field name in front of it tells them apart.
const QString kNaturezaObrigatoria = QStringLiteral(
    "Para Situação Tributária de PIS/Cofins de Saída \"Tributada com alíquota Zero\" ou \"Isenta\"  é obrigatório informar a Natureza "
    "Receita Não Tributada!");
// Three similar texts cover a nature that belongs to another situation: this one for the
// classification's main situation, the next for its natural person situation, and
// kVariacaoNaturezaDeOutraSituacao for a variation by CFOP.
const QString kNaturezaDeOutraSituacao = QStringLiteral(
    "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS informada. Por favor Verifique");
const QString kNaturezaFisicaDeOutraSituacao = QStringLiteral(
    "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS(Consumidor Final/Pessoa Física) "
    "informada. Por favor Verifique");
const QString kVigenciaInvertida =
    QStringLiteral("ATENÇÃO: Data de vigência inicial maior que a data de vigência final. Por favor Verifique");
const QString kVariacaoNaturezaDeOutraSituacao = QStringLiteral(
    "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária informada. Por favor Verifique");
// Shared by the PIS/COFINS variations and the IPI ones, which go through the same check for a
// repeated CFOP.
const QString kCfopRepetido = QStringLiteral("ATENÇÃO: CFOP já Cadastrado. Por favor Verifique");

// "FIELD: Portuguese text", one per violation, in the order found.
QStringList descreve(const std::vector<Violacao>& violacoes)
{
    // Severity and the Spanish and English texts are dropped here, so a test that cares about them
    // has to look at the Violacao itself. No violations gives an empty list, which is what the
    // passing cases expect.
    QStringList out;
    for (const Violacao& v : violacoes) out << v.campo + QStringLiteral(": ") + v.mensagem.portugues;
    return out;
}

// The least a record needs to pass: an NCM whose digits count 8 ("0101.21.00" is 01012100).
// Situations, natures and dates stay empty, so a test that sets one of them sees the violations of
// that rule and no others.
Registro valido()
{
    Registro r;
    r.codigoNcm = QStringLiteral("0101.21.00");
    return r;
}

// A moment in March 2024: dia(10, 9) is 10 March at 09:00, dia(10) the same day at midnight. `d`
// has to be a day of that month and `hora` from 0 to 23, otherwise Qt yields an invalid date,
// which the validity rule treats as empty.
QDateTime dia(int d, int hora = 0) { return QDateTime(QDate(2024, 3, d), QTime(hora, 0)); }

}  // namespace

// GoogleTest finds PrintTo through the namespace of the argument's type, and QStringList lives in
// the global one, so this stands outside the unnamed namespace above. A failed comparison then
// prints as [first|second].
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }

// --- rules that read the record alone --------------------------------------------------------------

TEST(RegrasDaClassificacao, CodigosNcmECest)
{
    // `ncm` is optional because null and empty are different inputs: null reports two violations,
    // an empty string just the invalid length.
    struct Caso {
        std::optional<QString> ncm;
        QString cest;
        QStringList esperado;
    };
    // The NCM is judged by its count of digits: 8 or 2 pass, while 3, 4, 7 and 9 are refused. The
    // CEST may be left empty, but once something is typed it needs exactly 7 digits, so
    // "01.001.00" passes and "abc", with no digits at all, fails. The last row shows that a bad
    // NCM does not stop the CEST from being checked.
    const Caso casos[] = {
        {QStringLiteral("0101.21.00"), {}, {}},
        {QStringLiteral("01"), {}, {}},   // a chapter
        {QStringLiteral("01.01-21/00"), {}, {}},   // only the digits count
        {std::nullopt, {}, {"CODIGO_NCM: " + kNcmAusente, "CODIGO_NCM: " + kNcmInvalido}},
        {QString(), {}, {"CODIGO_NCM: " + kNcmInvalido}},
        {QStringLiteral("0101210"), {}, {"CODIGO_NCM: " + kNcmInvalido}},
        {QStringLiteral("010121000"), {}, {"CODIGO_NCM: " + kNcmInvalido}},
        {QStringLiteral("010"), {}, {"CODIGO_NCM: " + kNcmInvalido}},
        {QStringLiteral("01012100"), QStringLiteral("0100100"), {}},
        {QStringLiteral("01012100"), QStringLiteral("01.001.00"), {}},
        {QStringLiteral("01012100"), QStringLiteral("010010"), {"CODIGO_CEST: " + kCestInvalido}},
        {QStringLiteral("01012100"), QStringLiteral("01001000"), {"CODIGO_CEST: " + kCestInvalido}},
        {QStringLiteral("01012100"), QStringLiteral("abc"), {"CODIGO_CEST: " + kCestInvalido}},
        {QStringLiteral("0101"), QStringLiteral("1"), {"CODIGO_NCM: " + kNcmInvalido, "CODIGO_CEST: " + kCestInvalido}},
    };
    for (const Caso& c : casos) {
        // A null code is traced as "<null>", so its case can be told from the empty one.
        SCOPED_TRACE((c.ncm.value_or("<null>") + " / " + c.cest).toStdString());
        // Built from nothing instead of from valido(), since the NCM itself is under test. No
        // database is set up for this test, and the record leaves the situations and natures
        // empty.
        Registro r;
        r.codigoNcm = c.ncm;
        r.codigoCest = c.cest;
        EXPECT_EQ(descreve(Classificacao::Valida(r)), c.esperado);
        // CestValido has to agree with the full validation: it is false exactly where the expected
        // list holds the CEST message. An empty CEST therefore counts as valid in both.
        EXPECT_EQ(Classificacao::CestValido(c.cest), !c.esperado.join('|').contains(kCestInvalido));
    }
    // descreve keeps the Portuguese text alone, so the two translations are checked directly.
    const Classificacao::Mensagem cest = Classificacao::MensagemCestInvalido();
    EXPECT_EQ(cest.espanhol, QStringLiteral("¡Código CEST inválido, es necesario informar 7 dígitos!"));
    EXPECT_EQ(cest.ingles, QStringLiteral("Invalid CEST code: it must have 7 digits!"));
}

TEST(RegrasDaClassificacao, Vigencia)
{
    struct Caso {
        QDateTime inicio, fim;
        bool recusa;
    };
    // The start is refused when it is strictly later than the end, time of day included: 10 March
    // 09:00 against 10 March 08:00 fails, although the day is the same. An open start or an open
    // end passes.
    const Caso casos[] = {
        {dia(10), dia(10), false},        // the same day passes
        {dia(10, 9), dia(10, 8), true},   // dates carry their time, as the fields do
        {dia(10), dia(9), true},
        {dia(10), dia(11), false},
        {{}, dia(9), false},   // either one empty skips the rule
        {dia(10), {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.inicio.toString(Qt::ISODate) + " / " + c.fim.toString(Qt::ISODate)).toStdString());
        Registro r = valido();
        r.inicioVigencia = c.inicio;
        r.fimVigencia = c.fim;
        // The violation is filed under the end date, even though both dates take part in the
        // comparison.
        EXPECT_EQ(descreve(Classificacao::Valida(r)), c.recusa ? QStringList{"FIM_VIGENCIA: " + kVigenciaInvertida} : QStringList{});
    }
}

// --- rules that look up the situations and natures ---------------------------------------------------

class RegrasComSituacoes : public ::testing::Test {
protected:
    RegrasComSituacoes()
    {
        // Comes before the inserts, because the queries in this fixture name no database of their
        // own.
        database.SetHandle(host.conn.get());
        // The tests lean on these rows. Nature 10 belongs to situation 06 and nature 11 to 07.
        // Classification 901 already has CFOP 5101 in the PIS/COFINS list (row 1001), CFOP 5102 in
        // the IPI list (row 2001), customer 1 (row 4001) and state RJ (row 3001). Classification
        // 902 has none of these, so the same values must pass there. A row added here can turn a
        // passing case into a repeat.
        for (const char* sql : {
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('01', 'Tributável', 1, 0, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('06', 'Alíquota zero', 1, 1, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('07', 'Isenta', 2, 0, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('08', 'Sem incidência', 3, 1, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('70', 'Entrada isenta', 2, 0, 'E')",
                 "insert into kelba_fis.natureza_receita_pis_cofins values (10, '101', 'Natureza da 06', null, '06')",
                 "insert into kelba_fis.natureza_receita_pis_cofins values (11, '201', 'Natureza da 07', null, '07')",
                 "insert into kelba_mat.natureza_operacao values (5101, 'Venda de produção', 'S')",
                 "insert into kelba_mat.natureza_operacao values (5102, 'Venda de mercadoria', 'S')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
                 " values (901, 'Cavalos', 100, '01012100')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
                 " values (902, 'Éguas', 200, '01012900')",
                 "insert into kelba_fis.classificacao_fiscal_pc (id_classificacao_pc, id_classificacao_fiscal, codigo_natureza_operacao,"
                 " codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins) values (1001, 901, 5101, '01', 1, 1)",
                 "insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,"
                 " tipo_tributacao_ipi, aliquota_ipi) values (2001, 901, 5102, 1, 5)",
                 "insert into kelba_mat.estado (uf, nome) values ('RJ', 'Rio de Janeiro')",
                 "insert into kelba_fin.cliente (codigo_cliente, razao_social) values (1, 'Haras Boa Vista')",
                 "insert into kelba_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente,"
                 " codigo_situacao_pis_cofins) values (4001, 901, 1, '01')",
                 "insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal_fcp, id_classificacao_fiscal, uf, aliquota_fcp)"
                 " values (3001, 901, 'RJ', 2)"}) {
            db::TQuery q;
            q.SQL().SetText(QString::fromUtf8(sql));
            q.ExecSQL();
        }
    }

    // Declared before `database`, and so destroyed after it: the connection held here outlives the
    // object that was handed its pointer.
    TestHostDatabase host;
    db::TDatabase database;
};

// Each situation is tried on the legal person's side and on the natural person's side in separate
// records, which shows that the two requirements do not depend on each other.
TEST_F(RegrasComSituacoes, NaturezaObrigatoriaPelaSituacaoDeSaida)
{
    // Taxed at zero rate or exempt, as an output situation: the revenue nature is required.
    struct Caso {
        const char* situacao;
        bool obriga;
    };
    // Read against the seeded rows: 06 (type 1 with the zero rate flag) and 07 (type 2) require a
    // nature. 01 is type 1 without the flag. 08 has the flag but is type 3, so the flag alone is
    // not enough. 70 is type 2 like 07, yet marked 'E' instead of 'S'. An empty code and the
    // unknown 99 require nothing.
    const Caso casos[] = {{"", false}, {"01", false}, {"06", true}, {"07", true},
                          {"08", false}, {"70", false}, {"99", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const QString situacao = QString::fromLatin1(c.situacao);
        // The lookup gives an answer even for an empty or unknown code, with the flag false, so
        // there is no separate "not found" to handle.
        EXPECT_EQ(Classificacao::FatosDaSituacaoPisCofins(situacao).obrigaNaturezaReceita, c.obriga);

        Registro juridica = valido();
        juridica.situacaoPisCofins = situacao;
        const std::vector<Violacao> v = Classificacao::Valida(juridica);
        EXPECT_EQ(descreve(v), c.obriga ? QStringList{"CODIGO_NATUREZA_RECEITA: " + kNaturezaObrigatoria} : QStringList{});
        if (c.obriga) {
            EXPECT_EQ(v.front().gravidade, Gravidade::Aviso);
        }
        // No seeded nature has the code 999. It still passes because this rule asks just for a
        // filled code, and the nature's id stays null, which leaves the ownership rule nothing to
        // check.
        juridica.codigoNaturezaReceita = QStringLiteral("999");   // any code given satisfies this rule
        EXPECT_EQ(descreve(Classificacao::Valida(juridica)), QStringList{});

        // The message is the same as for the legal person, but the field reported is the natural
        // person's, so the screen can tell which of the two is missing.
        Registro fisica = valido();
        fisica.situacaoPcFisica = situacao;
        EXPECT_EQ(descreve(Classificacao::Valida(fisica)), c.obriga ? QStringList{"CODIGO_NATUREZA_RECEITA_FISICA: " + kNaturezaObrigatoria} : QStringList{});
    }
}

TEST_F(RegrasComSituacoes, FatosDaSituacaoIpi)
{
    // Situation 52 has a null type on purpose: it must come back as an empty optional, not as type
    // 0.
    for (const char* values : {"'50', 'Saída tributada', 1, 0", "'51', 'Saída isenta', 2, 0", "'52', 'Tipo livre', null, 0",
                               "'53', 'Tributada alíquota zero', 1, 1"}) {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao,"
                                       " tributado_aliquota_zero) values (%1)")
                            .arg(QString::fromUtf8(values)));
        q.ExecSQL();
    }
    struct Caso {
        const char* codigo;
        const char* descricao;
        std::optional<int> tipo;
        int zero;
    };
    const Caso casos[] = {{"50", "Saída tributada", 1, 0}, {"51", "Saída isenta", 2, 0}, {"52", "Tipo livre", std::nullopt, 0},
                          {"53", "Tributada alíquota zero", 1, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const std::optional<Classificacao::SituacaoIpi> s = Classificacao::FatosDaSituacaoIpi(QString::fromLatin1(c.codigo));
        // ASSERT and not EXPECT, because the lines below dereference `s`; a situation that is not
        // found ends the test here.
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->descricao.toString(), QString::fromUtf8(c.descricao));
        EXPECT_EQ(s->tipoTributacao, c.tipo);
        EXPECT_EQ(s->tributadoAliquotaZero, c.zero);
    }
    // Unlike the PIS/COFINS lookup, an unknown IPI code is reported as absent.
    EXPECT_FALSE(Classificacao::FatosDaSituacaoIpi(QStringLiteral("99")).has_value());
}

TEST_F(RegrasComSituacoes, NaturezaDaPropriaSituacao)
{
    struct Caso {
        QVariant natureza;
        const char* situacao;
        bool recusa;
    };
    // A null nature is not checked. A given one must belong to the situation chosen: nature 10 is
    // of 06, so it is refused under 07 and also when no situation is chosen at all.
    const Caso casos[] = {
        {QVariant(), "06", false},
        {10, "06", false},
        {11, "07", false},
        {10, "07", true},
        {10, "", true},
        {999, "06", true},   // a nature that is gone belongs to no situation
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.natureza.toString().toStdString() + " / " + c.situacao);
        Registro juridica = valido();
        // Both codes are filled so that the rule requiring a nature stays quiet under 06 and 07,
        // leaving the ownership rule alone in the result. The code is not matched against the id:
        // nature 11 has code 201, yet its case passes with "101" here.
        juridica.codigoNaturezaReceita = juridica.codigoNaturezaReceitaFisica = QStringLiteral("101");
        juridica.situacaoPisCofins = QString::fromLatin1(c.situacao);
        juridica.idNaturezaReceita = c.natureza;
        EXPECT_EQ(descreve(Classificacao::Valida(juridica)),
                  c.recusa ? QStringList{"ID_NATUREZA_RECEITA_PIS_COFINS: " + kNaturezaDeOutraSituacao} : QStringList{});

        Registro fisica = valido();
        fisica.codigoNaturezaReceita = fisica.codigoNaturezaReceitaFisica = QStringLiteral("101");
        fisica.situacaoPcFisica = QString::fromLatin1(c.situacao);
        fisica.idNaturezaReceitaFisica = c.natureza;
        EXPECT_EQ(descreve(Classificacao::Valida(fisica)),
                  c.recusa ? QStringList{"ID_NATUREZA_RECEITA_PC_FISICA: " + kNaturezaFisicaDeOutraSituacao} : QStringList{});
    }
}

TEST_F(RegrasComSituacoes, UmRegistroComTudoErradoListaAsFaltasNaOrdemDasVerificacoes)
{
    // Every rule is broken at once: no NCM, a CEST of 3 digits, situations that require a nature
    // code with none given, nature 11 (of 07) under 06, nature 10 (of 06) under 07, and a start on
    // 2 March after an end on 1 March. Validation goes on after the first fault, so the whole list
    // comes back, and a reordering of the checks fails this test.
    Registro r;
    r.codigoCest = QStringLiteral("123");
    r.situacaoPisCofins = QStringLiteral("06");
    r.situacaoPcFisica = QStringLiteral("07");
    r.idNaturezaReceita = 11;
    r.idNaturezaReceitaFisica = 10;
    r.inicioVigencia = dia(2);
    r.fimVigencia = dia(1);
    EXPECT_EQ(descreve(Classificacao::Valida(r)),
              QStringList({"CODIGO_NCM: " + kNcmAusente, "CODIGO_NCM: " + kNcmInvalido, "CODIGO_CEST: " + kCestInvalido,
                           "CODIGO_NATUREZA_RECEITA: " + kNaturezaObrigatoria, "CODIGO_NATUREZA_RECEITA_FISICA: " + kNaturezaObrigatoria,
                           "ID_NATUREZA_RECEITA_PIS_COFINS: " + kNaturezaDeOutraSituacao,
                           "ID_NATUREZA_RECEITA_PC_FISICA: " + kNaturezaFisicaDeOutraSituacao, "FIM_VIGENCIA: " + kVigenciaInvertida}));
}

TEST_F(RegrasComSituacoes, RegistroLidoDoDataset)
{
    db::TQuery q;
    // The nature codes are not columns of the classification; the joins supply them under the
    // names the record is read by. They are left joins because row 901 has no natures and an inner
    // join would return nothing.
    q.SQL().SetText(QStringLiteral("select c.*, n.codigo_natureza_receita, nf.codigo_natureza_receita codigo_natureza_receita_fisica"
                                   "  from kelba_fis.classificacao_fiscal c"
                                   "  left join kelba_fis.natureza_receita_pis_cofins n on n.id_natureza_receita_pis_cofins = c.id_natureza_receita_pis_cofins"
                                   "  left join kelba_fis.natureza_receita_pis_cofins nf on nf.id_natureza_receita_pis_cofins = c.id_natureza_receita_pc_fisica"
                                   " where c.id_classificacao_fiscal = 901"));
    q.Open();
    q.Edit();
    // Changes are made to the row being edited and not posted, so the record read next must
    // reflect what is in the fields at that moment and not what the table holds.
    q.FieldByName(QStringLiteral("CODIGO_NCM")).Clear();
    q.FieldByName(QStringLiteral("CODIGO_SITUACAO_PC_FISICA")).SetAsString(QStringLiteral("07"));
    q.FieldByName(QStringLiteral("ID_NATUREZA_RECEITA_PIS_COFINS")).SetAsFloat(10);
    q.FieldByName(QStringLiteral("INICIO_VIGENCIA")).SetAsDateTime(dia(5));
    const Registro r = Registro::Le(q);
    // A cleared NCM arrives as null and not as an empty string, the difference that decides
    // whether the "not informed" message appears.
    EXPECT_FALSE(r.codigoNcm.has_value());
    EXPECT_EQ(r.situacaoPcFisica, "07");
    // Compared as a number, so the test does not depend on the numeric type the QVariant carries.
    EXPECT_EQ(r.idNaturezaReceita.toDouble(), 10);
    EXPECT_TRUE(r.idNaturezaReceitaFisica.isNull());
    EXPECT_EQ(r.inicioVigencia, dia(5));
    // A null date in the row becomes an invalid QDateTime, which the validity rule skips.
    EXPECT_FALSE(r.fimVigencia.isValid());
    // Drops the edits, so row 901 stays as it was seeded.
    q.Cancel();
}

TEST_F(RegrasComSituacoes, VariacaoPorCfop)
{
    const QString juridica = QStringLiteral("kelba_fis.classificacao_fiscal_pc");
    const QString fisica = QStringLiteral("kelba_fis.classificacao_fiscal_pc_fisica");
    // `id` is the key of the row being saved. It lets the check tell the row itself from another
    // row with the same CFOP.
    struct Caso {
        QString tabela;
        double id;
        double classificacao;
        const char* cfop;
        const char* situacao;
        const char* codigoNatureza;
        QVariant natureza;
        QStringList esperado;
    };
    // A CFOP is repeated when another row of the same table and the same classification has it.
    // Row 1001 holds 5101 for 901, so 1002 is refused there, while 1001 itself, classification 902
    // and the natural person's table pass. The last case has an id but no code, so both nature
    // rules answer, the required one first.
    const Caso casos[] = {
        {juridica, 1002, 901, "5102", "01", "", QVariant(), {}},
        {juridica, 1001, 901, "5101", "01", "", QVariant(), {}},   // the row itself is no repeat
        {juridica, 1002, 901, "5101", "01", "", QVariant(), {"CODIGO_NATUREZA_OPERACAO: " + kCfopRepetido}},
        {juridica, 1002, 902, "5101", "01", "", QVariant(), {}},   // another classification
        {fisica, 1002, 901, "5101", "01", "", QVariant(), {}},     // the other list
        {juridica, 1002, 901, "5102", "06", "", QVariant(), {"CODIGO_NATUREZA_RECEITA: " + kNaturezaObrigatoria}},
        {juridica, 1002, 901, "5102", "06", "101", 10, {}},
        {juridica, 1002, 901, "5102", "07", "101", 10, {"id_natureza_receita_pis_cofins: " + kVariacaoNaturezaDeOutraSituacao}},
        {fisica, 1002, 901, "5102", "07", "", 10,
         {"CODIGO_NATUREZA_RECEITA: " + kNaturezaObrigatoria, "id_natureza_receita_pis_cofins: " + kVariacaoNaturezaDeOutraSituacao}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.tabela + " " + QString::number(c.id) + " " + c.cfop + " " + c.situacao).toStdString());
        VariacaoPorCfop v;
        v.linha.tabela = c.tabela;
        // The two tables name their key column differently, so table and key have to be changed
        // together.
        v.linha.chave = c.tabela == juridica ? QStringLiteral("ID_CLASSIFICACAO_PC") : QStringLiteral("ID_CLASSIFICACAO_PC_FISICA");
        v.linha.id = c.id;
        v.linha.idClassificacao = c.classificacao;
        v.linha.cfop = QString::fromLatin1(c.cfop);
        v.situacaoPisCofins = QString::fromLatin1(c.situacao);
        v.codigoNaturezaReceita = QString::fromLatin1(c.codigoNatureza);
        v.idNaturezaReceita = c.natureza;
        EXPECT_EQ(descreve(Classificacao::Valida(v)), c.esperado);
    }
}

TEST_F(RegrasComSituacoes, CfopDaVariacaoDeIpi)
{
    struct Caso {
        double id;
        double classificacao;
        const char* cfop;
        bool repetido;
    };
    // Row 2001 holds CFOP 5102 for 901, so a row 2002 with the same pair is a repeat. The last
    // case passes although 901 has 5101 in the PIS/COFINS list, since the search stays within the
    // table named in the row.
    const Caso casos[] = {{2002, 901, "5102", true}, {2001, 901, "5102", false}, {2002, 902, "5102", false}, {2002, 901, "5101", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString::number(c.id).toStdString() + " " + c.cfop);
        Classificacao::LinhaPorCfop l;
        l.tabela = QStringLiteral("KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP");
        l.chave = QStringLiteral("ID_CLASSIFICACAO_FISCAL_CFOP");
        l.id = c.id;
        l.idClassificacao = c.classificacao;
        l.cfop = QString::fromLatin1(c.cfop);
        // Passing the row alone runs just the repeated CFOP check; the nature rules need a
        // VariacaoPorCfop.
        EXPECT_EQ(descreve(Classificacao::Valida(l)), c.repetido ? QStringList{"CODIGO_NATUREZA_OPERACAO: " + kCfopRepetido} : QStringList{});
    }
}

TEST_F(RegrasComSituacoes, AliquotaFcpPorEstado)
{
    const QString semAliquota = QStringLiteral("ATENÇÃO: É necessário informar o campo \"% Aliquota\"! Por favor verifique.");
    // The number in parentheses is the classification's id, 901, and not its code, which is 100 in
    // the seeded row.
    const QString ufRepetida = QStringLiteral("ATENÇÃO: A UF informada já foi cadastrada para Classificação Fiscal: (901) Cavalos.");
    struct Caso {
        bool nova;
        double classificacao;
        const char* uf;
        double aliquota;
        QStringList esperado;
    };
    // RJ is already registered for 901, so a new row with it is refused, but a row being changed
    // keeps it, and 902 may use it too. A rate of 0 counts as not given. With both faults the rate
    // is listed first and the state last.
    const Caso casos[] = {
        {true, 901, "SP", 2, {}},
        {true, 901, "RJ", 2, {"uf: " + ufRepetida}},
        {false, 901, "RJ", 2, {}},   // the row itself, being changed
        {true, 902, "RJ", 2, {}},
        {false, 901, "SP", 0, {"aliquota_fcp: " + semAliquota}},
        {true, 901, "RJ", 0, {"aliquota_fcp: " + semAliquota, "uf: " + ufRepetida}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nova ? "new " : "") + c.uf + " " + QString::number(c.aliquota).toStdString());
        Classificacao::AliquotaFcp a;
        a.nova = c.nova;
        a.idClassificacao = c.classificacao;
        a.descricaoClassificacao = QStringLiteral("Cavalos");
        a.uf = QString::fromLatin1(c.uf);
        a.aliquotaFcp = c.aliquota;
        const std::vector<Violacao> v = Classificacao::Valida(a);
        EXPECT_EQ(descreve(v), c.esperado);
        // A missing rate is plain information, while a repeated state is a warning.
        for (const Violacao& violacao : v) EXPECT_EQ(violacao.gravidade, violacao.campo == "uf" ? Gravidade::Aviso : Gravidade::Informacao);
        // Looking at the last entry is enough because the state's violation comes after the
        // rate's. The emptiness test must come first, as back() on an empty vector is undefined.
        if (!v.empty() && v.back().campo == "uf") {
            EXPECT_EQ(v.back().mensagem.ingles, QStringLiteral("WARNING: The state given is already registered for the Tax Classification: (901) Cavalos."));
        }
    }
}

TEST_F(RegrasComSituacoes, VariacaoPorCliente)
{
    const QString semCliente = QStringLiteral("ATENÇÃO: É necessário informar o campo Cliente! Por favor verifique.");
    const QString semSituacao = QStringLiteral("ATENÇÃO: É necessário informar o campo Situacao Tributária! Por favor verifique.");
    const QString semNatureza = QStringLiteral("ATENÇÃO: É necessário informar o campo Natureza Receita Não Tributada! Por favor verifique.");
    const QString repetido =
        QStringLiteral("ATENÇÃO: O Cliente informado já foi cadastrado! Selecione outro cliente ou altere o registro existente.");
    struct Caso {
        bool nova;
        double classificacao;
        double cliente;
        const char* situacao;
        bool naturezaExigida;
        double natureza;
        QStringList esperado;
    };
    // Customer 1 is already registered for 901, so just a new row there is a repeat. A customer or
    // nature of 0 means not given, and a situation made of spaces counts as empty. The last case
    // fixes the order: missing fields come first and the repeated customer at the end, although
    // both customer messages share one field.
    const Caso casos[] = {
        {true, 902, 1, "01", false, 0, {}},
        {true, 901, 1, "01", false, 0, {"codigo_cliente: " + repetido}},
        {false, 901, 1, "01", false, 0, {}},   // the row itself, being changed
        {true, 902, 0, "01", false, 0, {"codigo_cliente: " + semCliente}},
        {false, 902, 1, "  ", false, 0, {"codigo_situacao_pis_cofins: " + semSituacao}},
        {false, 902, 1, "06", true, 0, {"id_natureza_receita_pis_cofins: " + semNatureza}},
        {false, 902, 1, "06", true, 10, {}},
        {false, 902, 1, "06", false, 0, {}},   // the screen did not ask for one
        {true, 901, 1, "", true, 0, {"codigo_situacao_pis_cofins: " + semSituacao, "id_natureza_receita_pis_cofins: " + semNatureza,
                                     "codigo_cliente: " + repetido}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nova ? "new " : "") + QString::number(c.classificacao).toStdString() + " " + c.situacao);
        Classificacao::VariacaoPorCliente r;
        r.nova = c.nova;
        r.idClassificacao = c.classificacao;
        r.codigoCliente = c.cliente;
        r.situacaoPisCofins = QString::fromLatin1(c.situacao);
        // The caller decides whether a nature is required; this rule does not work it out from the
        // situation. Hence 06 without a nature passes when the flag is false and fails when it is
        // true.
        r.naturezaExigida = c.naturezaExigida;
        r.idNaturezaReceita = c.natureza;
        const std::vector<Violacao> v = Classificacao::Valida(r);
        EXPECT_EQ(descreve(v), c.esperado);
        // A repeated customer is asked about; a missing field is told.
        for (const Violacao& violacao : v)
            EXPECT_EQ(violacao.gravidade, violacao.mensagem.portugues == repetido ? Gravidade::Confirmacao : Gravidade::Informacao);
    }
}
