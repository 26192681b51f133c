/*
 * Fills a database with demonstration fiscal data: code tables from the public reference files,
 * then invented companies, customers, classifications, dependent rows, materials, products, a
 * local NCM copy and settings. DemoBuilder runs these stages in a fixed order, since later ones
 * draw from the codes and ids that earlier ones collect in its members. Random choices come from
 * generators started with the seed in the options, so adding or removing one draw shifts what
 * follows it. Inserter writes rows and counts them per table in the report, and fillDemoData wraps
 * the whole run in one transaction.
 */
#include "DemoData.h"

#include "HostDb.h"
#include "Services.h"
#include "Sql.h"
#include "db/TransactionGuard.h"

#include <QBuffer>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <random>

namespace hostdb {

namespace {

// Dates are stored as text with a midnight time, so 31 January 2023 becomes "2023-01-31 00:00:00".
// An invalid date gives a null string here.
QString isoDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")) : QString(); }
// Use this one when binding: an invalid QDate, which stands for "no date" throughout this code,
// becomes a null variant instead of text.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(isoDate(d)) : QVariant(); }

// Writes rows of one table through one statement text (translated and prepared once by the engine).
class Inserter {
public:
    // Each bind is named after its column, so columns a and b of table t give "insert into t (a,
    // b) values (:a, :b)". Table and column names go into the text unescaped and must therefore be
    // plain identifiers. The connection and the report are kept by reference and must outlive the
    // inserter.
    Inserter(db::Connection& conn, const QString& table, const QStringList& columns, DemoReport& report)
        : conn_(conn), table_(table), columns_(columns), report_(report)
    {
        QStringList binds;
        for (const QString& c : columns)
            binds << QLatin1Char(':') + c;
        text_ = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                      binds.join(QStringLiteral(", ")));
    }
    // Values are matched to the columns by position, in the order given to the constructor. A list
    // that is too short does not fail here: value(i) yields an invalid variant for the missing
    // ones, and surplus values are ignored.
    void row(const QVariantList& values)
    {
        db::Statement st = conn_.prepare(text_);
        for (int i = 0; i < columns_.size(); ++i)
            st.bind(columns_[i], values.value(i));
        st.exec();
        // Counted after the insert, so a row whose exec throws is not in the report. The first row
        // of a table creates its counter at zero.
        ++report_.rows[table_];
    }

private:
    db::Connection& conn_;
    QString table_;
    QStringList columns_;
    QString text_;
    DemoReport& report_;
};

// A small logo: blue band with a white frame, as a BMP (the picture format the host stores).
QByteArray demoLogo()
{
    QImage image(160, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 60, 60, QColor(10, 36, 106));
    p.fillRect(70, 12, 80, 10, QColor(58, 110, 165));
    p.fillRect(70, 28, 60, 8, QColor(58, 110, 165));
    p.fillRect(70, 42, 70, 6, QColor(212, 208, 200));
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QPoint(30, 30), 18, 18);
    // The painter has to finish before the image is saved, as painting must have ended before the
    // pixels are read.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the finished picture once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// IPI and PIS/COFINS situations: taxation type and zero-rate flag by code.
struct Treatment { int type; int zeroRate; };
// Type 0 means that the code does not settle the type. The callers handle it differently: the code
// table stores null for it, and a classification falls back to type 3. Code 51 gives type 1 with
// the zero-rate flag, code 50 type 1 without it.
Treatment ipiTreatment(const QString& code)
{
    static const QHash<QString, Treatment> t{
        {QStringLiteral("00"), {1, 0}}, {QStringLiteral("50"), {1, 0}}, {QStringLiteral("01"), {1, 1}},
        {QStringLiteral("51"), {1, 1}}, {QStringLiteral("02"), {2, 0}}, {QStringLiteral("52"), {2, 0}},
        {QStringLiteral("03"), {3, 0}}, {QStringLiteral("53"), {3, 0}}, {QStringLiteral("04"), {3, 0}},
        {QStringLiteral("54"), {3, 0}}, {QStringLiteral("05"), {3, 0}}, {QStringLiteral("55"), {3, 0}},
    };
    return t.value(code, {0, 0});   // 49, 99: the user decides the type
}
// Unlike the IPI lookup, a code missing here counts as type 1 without the zero-rate flag, so 01,
// 02 and 50 need no entry. The flag and type 2 also decide in pisCofins whether a nature of
// revenue is drawn.
Treatment pisCofinsTreatment(const QString& code)
{
    static const QHash<QString, Treatment> t{
        {QStringLiteral("04"), {1, 1}}, {QStringLiteral("06"), {1, 1}}, {QStringLiteral("73"), {1, 1}},
        {QStringLiteral("07"), {2, 0}}, {QStringLiteral("08"), {2, 0}}, {QStringLiteral("09"), {2, 0}},
        {QStringLiteral("71"), {2, 0}}, {QStringLiteral("72"), {2, 0}}, {QStringLiteral("74"), {2, 0}},
        {QStringLiteral("49"), {3, 0}}, {QStringLiteral("98"), {3, 0}}, {QStringLiteral("99"), {3, 0}},
        {QStringLiteral("70"), {3, 0}},
    };
    return t.value(code, {1, 0});
}

// A text's id in the table is its position plus one, and other rows refer to it by a drawn number
// from 1 to the size of this list. Append new texts at the end, or the existing ids change their
// meaning.
const QStringList kObservations{
    QStringLiteral("Produto sujeito à alíquota zero de PIS/COFINS conforme legislação vigente."),
    QStringLiteral("Receita não tributada: informar a natureza da receita no bloco M do EFD-Contribuições."),
    QStringLiteral("Tributação monofásica: a revenda não sofre incidência de PIS/COFINS."),
    QStringLiteral("Operação isenta de PIS/COFINS. Manter documentação que comprove o enquadramento."),
    QStringLiteral("Suspensão de PIS/COFINS na venda para pessoa jurídica que apure o imposto pelo lucro real, "
                   "desde que o adquirente declare o enquadramento no pedido. A nota fiscal deve trazer a expressão "
                   "\"Venda efetuada com suspensão da Contribuição para o PIS/Pasep e da Cofins\", com a especificação "
                   "do dispositivo legal correspondente. Na falta da declaração, a venda é tributada normalmente e o "
                   "vendedor responde pela contribuição não recolhida, com os acréscimos legais cabíveis."),
    QStringLiteral("Alíquotas diferenciadas para consumidor final pessoa física."),
};

const QStringList kFirstNames{QStringLiteral("Ana"), QStringLiteral("Bruno"), QStringLiteral("Carla"),
                              QStringLiteral("Diego"), QStringLiteral("Elisa"), QStringLiteral("Fábio"),
                              QStringLiteral("Gabriela"), QStringLiteral("Heitor"), QStringLiteral("Íris"),
                              QStringLiteral("João")};
const QStringList kLastNames{QStringLiteral("Souza"), QStringLiteral("Oliveira"), QStringLiteral("Pereira"),
                             QStringLiteral("Almeida"), QStringLiteral("Conceição"), QStringLiteral("Araújo")};
const QStringList kTrades{QStringLiteral("Comércio de Ferragens"), QStringLiteral("Distribuidora de Alimentos"),
                          QStringLiteral("Indústria Metalúrgica"), QStringLiteral("Autopeças"),
                          QStringLiteral("Supermercados"), QStringLiteral("Materiais de Construção"),
                          QStringLiteral("Farmácias"), QStringLiteral("Atacadista de Bebidas")};
const QStringList kCities{QStringLiteral("Vale Verde"), QStringLiteral("Serra Azul"), QStringLiteral("Porto Novo"),
                          QStringLiteral("Campo Belo"), QStringLiteral("Rio Claro")};

// Returns text rather than a number because leading zeros count: the result has exactly n
// characters. It takes n draws from the shared generator.
QString digitsString(QRandomGenerator& rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Permitted CESTs by NCM, from the CEST table as read (exact codes and "iniciado por" prefixes).
class CestIndex {
public:
    // Stores positions in the CEST vector, not codes, so the vector must keep its order while the
    // index is in use. An entry of eight characters is an exact NCM; one of another length is
    // treated as a prefix.
    explicit CestIndex(const std::vector<CestEntry>& cests)
    {
        for (size_t i = 0; i < cests.size(); ++i)
            for (const QString& ncm : cests[i].ncms)
                (ncm.size() == 8 ? exact_ : prefix_)[ncm].push_back(int(i));
    }
    // Collects the exact matches first and then those by prefix, from the longest to two
    // characters: 12345678 is tried whole, then as 1234567, 123456 and so on down to 12. A CEST
    // listed under several matching entries appears once for each, which makes it likelier to be
    // drawn. The result is empty when nothing fits.
    QList<int> fitting(const QString& ncm) const
    {
        QList<int> out = exact_.value(ncm);
        for (qsizetype len = ncm.size(); len >= 2; --len)
            out += prefix_.value(ncm.left(len));
        return out;
    }
    // False both when an exact entry exists and when nothing fits at all, so a caller that needs
    // to tell those two apart must also look at fitting.
    bool byPrefixOnly(const QString& ncm) const { return !exact_.contains(ncm) && !fitting(ncm).isEmpty(); }

private:
    QHash<QString, QList<int>> exact_;
    QHash<QString, QList<int>> prefix_;
};

// Builds the data in one pass. Each stage leaves in the members what the next ones need, so an
// instance is meant for a single run.
class DemoBuilder {
public:
    DemoBuilder(db::Connection& conn, const DemoOptions& options, DemoReport& report)
        : conn_(conn), options_(options), report_(report), rng_(options.seed)
    {
    }

    // The reference data is read before the first insert. After that the order matters: customers
    // need the states, classifications need the natures by situation, dependents need customers,
    // CFOPs and classifications, and the last stages need the classifications together with the
    // expired ones. Swapping stages would draw from empty lists.
    void run()
    {
        stage(QStringLiteral("reading the public fiscal tables"));
        ref_ = readReferenceData(options_.dataDir.isEmpty() ? sharedDataDir() : options_.dataDir);
        report_.loads = ref_.reports;

        stage(QStringLiteral("code tables"));
        codeTables();
        stage(QStringLiteral("companies and customers"));
        companies();
        customers();
        stage(QStringLiteral("classifications"));
        classifications();
        stage(QStringLiteral("dependent rows"));
        dependents();
        stage(QStringLiteral("materials and products"));
        materialsAndProducts();
        stage(QStringLiteral("local NCM copy"));
        ncmCopy();
        stage(QStringLiteral("settings"));
        settings();
    }

private:
    // The progress callback is optional. It is told the name of a stage before the work of that
    // stage starts.
    void stage(const QString& name)
    {
        if (options_.progress)
            options_.progress(name);
    }
    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return int(rng_.bounded(n)); }
    // Takes one draw whatever the percentage: chance(20) is true for the values 0 to 19 out of 0
    // to 99.
    bool chance(int percent) { return pick(100) < percent; }
    // The list must not be empty, as there would be no element to return. Callers whose list may
    // be empty test it first. The reference points into the list and lasts only as long as the
    // list does.
    template <typename T> const T& oneOf(const QList<T>& list) { return list.at(pick(int(list.size()))); }

    void codeTables()
    {
        Inserter state(conn_, QStringLiteral("kelba_mat.estado"),
                       {QStringLiteral("uf"), QStringLiteral("nome"), QStringLiteral("codigo_ibge"), QStringLiteral("regiao")},
                       report_);
        for (const StateEntry& s : ref_.states) {
            state.row({s.uf, s.name, s.ibgeCode, s.region});
            states_ << s.uf;
        }

        Inserter cfop(conn_, QStringLiteral("kelba_mat.natureza_operacao"),
                      {QStringLiteral("codigo_natureza_operacao"), QStringLiteral("nome"), QStringLiteral("operacao")},
                      report_);
        // CFOPs are split by operation while they are written: "S" goes to the output list,
        // anything else to the input list. The dependent rows draw from these two lists.
        for (const CfopEntry& c : ref_.cfop) {
            cfop.row({double(c.code), c.name, c.operation});
            (c.operation == QLatin1String("S") ? cfopOut_ : cfopIn_) << c.code;
        }

        Inserter ipi(conn_, QStringLiteral("kelba_fis.situacao_tributaria_ipi"),
                     {QStringLiteral("codigo_situacao_ipi"), QStringLiteral("descricao"),
                      QStringLiteral("codigo_tipo_tributacao"), QStringLiteral("tributado_aliquota_zero"),
                      QStringLiteral("operacao")},
                     report_);
        for (const CstEntry& c : ref_.cstIpi) {
            const Treatment t = ipiTreatment(c.code);
            // A type of 0 becomes null, which leaves the type open for codes such as 49 and 99.
            ipi.row({c.code, c.name, t.type ? QVariant(t.type) : QVariant(), t.zeroRate, c.operation});
        }

        Inserter pc(conn_, QStringLiteral("kelba_fis.situacao_tributaria_pis_cofins"),
                    {QStringLiteral("codigo_situacao_pis_cofins"), QStringLiteral("descricao"),
                     QStringLiteral("codigo_tipo_tributacao"), QStringLiteral("tributado_aliquota_zero"),
                     QStringLiteral("operacao")},
                    report_);
        for (const CstEntry& c : ref_.cstPisCofins) {
            const Treatment t = pisCofinsTreatment(c.code);
            pc.row({c.code, c.name, t.type, t.zeroRate, c.operation});
        }

        Inserter nature(conn_, QStringLiteral("kelba_fis.natureza_receita_pis_cofins"),
                        {QStringLiteral("id_natureza_receita_pis_cofins"), QStringLiteral("codigo_natureza_receita"),
                         QStringLiteral("descricao"), QStringLiteral("observacao"),
                         QStringLiteral("codigo_situacao_pis_cofins")},
                        report_);
        // Ids are counted from 1 in the order of the reference table. The list kept per situation
        // lets pisCofins draw a nature that belongs to its code.
        int natureId = 0;
        for (const NatureEntry& n : ref_.natures) {
            ++natureId;
            const QString note = n.ncms.isEmpty() ? QString() : QStringLiteral("NCM: ") + n.ncms;
            nature.row({double(natureId), n.code, n.name.left(300), note, n.cst});
            naturesByCst_[n.cst] << natureId;
        }

        Inserter observation(conn_, QStringLiteral("kelba_fis.observacao_pis_cofins"),
                             {QStringLiteral("id_observacao_pis_cofins"), QStringLiteral("observacao")}, report_);
        for (int i = 0; i < kObservations.size(); ++i)
            observation.row({double(i + 1), kObservations[i]});

        Inserter cest(conn_, QStringLiteral("kelba_fis.cest"),
                      {QStringLiteral("id_cest"), QStringLiteral("codigo_cest"), QStringLiteral("descricao"),
                       QStringLiteral("segmento")},
                      report_);
        Inserter permitted(conn_, QStringLiteral("kelba_fis.cest_ncm_permitido"),
                           {QStringLiteral("id_cest"), QStringLiteral("codigo_ncm"), QStringLiteral("ncm_iniciado_por")},
                           report_);
        // The id is the position plus one, so CEST 1 is element 0 of the reference vector.
        // CestIndex uses the same positions without the offset.
        for (size_t i = 0; i < ref_.cest.size(); ++i) {
            const CestEntry& c = ref_.cest[i];
            // The first two characters of the code serve as the segment, and the description is
            // cut to 1000 characters.
            cest.row({double(i + 1), c.code, c.description.left(1000), c.code.left(2)});
            // Filters repeated NCMs within one CEST only; the same NCM under two CESTs still gives
            // two rows.
            QSet<QString> seen;
            for (const QString& ncm : c.ncms) {
                if (seen.contains(ncm))
                    continue;
                seen.insert(ncm);
                // Exact codes are stored formatted now and then, as a user would type them.
                const QString stored = ncm.size() == 8 && i % 3 == 0
                    ? ncm.left(4) + QLatin1Char('.') + ncm.mid(4, 2) + QLatin1Char('.') + ncm.mid(6, 2) : ncm;
                // The prefix flag is taken from the plain code, not from the stored text: 12345678
                // may be stored as 1234.56.78, which has ten characters but is still an exact code
                // with flag 0.
                permitted.row({double(i + 1), stored, ncm.size() == 8 ? 0 : 1});
            }
        }
    }

    void companies()
    {
        Inserter company(conn_, QStringLiteral("kelba_fis.empresa"),
                         {QStringLiteral("codigo_empresa"), QStringLiteral("razao_social"),
                          QStringLiteral("nome_fantasia"), QStringLiteral("cnpj"), QStringLiteral("uf"),
                          QStringLiteral("logotipo")},
                         report_);
        // The first company is the one with a logo; the other two have null there, so both cases
        // occur in the data.
        company.row({1.0, QStringLiteral("Kelba Demonstração Indústria e Comércio Ltda"), QStringLiteral("Kelba Demo"),
                     QStringLiteral("12.345.678/0001-95"), QStringLiteral("SP"), demoLogo()});
        company.row({2.0, QStringLiteral("Kelba Demonstração Filial Nordeste Ltda"), QStringLiteral("Kelba Nordeste"),
                     QStringLiteral("12.345.678/0002-76"), QStringLiteral("PE"), QVariant()});
        company.row({3.0, QStringLiteral("Distribuidora Exemplo S.A."), QStringLiteral("Exemplo"),
                     QStringLiteral("98.765.432/0001-10"), QStringLiteral("RS"), QVariant()});
    }

    void customers()
    {
        Inserter customer(conn_, QStringLiteral("kelba_fin.cliente"),
                          {QStringLiteral("codigo_cliente"), QStringLiteral("razao_social"),
                           QStringLiteral("nome_fantasia"), QStringLiteral("tipo_pessoa"), QStringLiteral("cnpj_cpf"),
                           QStringLiteral("uf")},
                          report_);
        for (int i = 1; i <= 60; ++i) {
            // Every third customer is a natural person: of the 60, numbers 3, 6, 9 and so on make
            // 20 persons, and the other 40 are companies.
            const bool company = i % 3 != 0;
            QString name, fantasy, document;
            if (company) {
                fantasy = oneOf(kTrades) + QLatin1Char(' ') + oneOf(kCities);
                name = fantasy + (chance(50) ? QStringLiteral(" Ltda") : QStringLiteral(" S.A."));
                // Twelve random digits and a fixed 00 are cut into the company layout:
                // 12345678901200 becomes 12.345.678/9012-00.
                const QString d = digitsString(rng_, 12) + QStringLiteral("00");
                document = QStringLiteral("%1.%2.%3/%4-%5").arg(d.left(2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
            } else {
                name = oneOf(kFirstNames) + QLatin1Char(' ') + oneOf(kLastNames) + QLatin1Char(' ') + oneOf(kLastNames);
                // Eleven digits are cut into the layout for persons: 12345678901 becomes
                // 123.456.789-01.
                const QString d = digitsString(rng_, 11);
                document = QStringLiteral("%1.%2.%3-%4").arg(d.left(3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
            }
            // Persons have no trade name, so that column is null for them. The state comes from
            // the codes collected while the state table was written.
            customer.row({double(i), name, fantasy.isEmpty() ? QVariant() : QVariant(fantasy),
                          company ? QStringLiteral("J") : QStringLiteral("F"), document, oneOf(states_)});
            customers_ << i;
        }
    }

    // A PIS/COFINS treatment for output operations: situation, rates, nature (when it needs one).
    struct PisCofins { QString cst; double pis; double cofins; QVariant nature; };
    // Draws one consistent set of situation, rates and nature. The argument matters for situation
    // 01 alone, where a natural person may get the lower pair of rates.
    PisCofins pisCofins(bool naturalPerson)
    {
        // The bounds are cumulative: 0 to 69 gives 01, 70 to 79 gives 06, 80 to 87 gives 02, 88 to
        // 93 gives 07 and 94 to 99 gives 08. A roll of 85 thus ends as 02 with the rates 2.1 and
        // 9.65.
        const int roll = pick(100);
        const QString cst = roll < 70 ? QStringLiteral("01") : roll < 80 ? QStringLiteral("06")
                          : roll < 88 ? QStringLiteral("02") : roll < 94 ? QStringLiteral("07") : QStringLiteral("08");
        const Treatment t = pisCofinsTreatment(cst);
        QVariant nature;
        // Of the five situations drawn above, 06 qualifies by its zero rate, 07 and 08 by type 2,
        // and 02 is named because its type alone would not tell. Only 01 goes without a nature.
        if ((t.type == 1 && t.zeroRate == 1) || t.type == 2 || cst == QLatin1String("02")) {
            // When the reference data has no nature for this situation, the treatment falls back
            // to plain 01, so no row is written that lacks the nature it needs.
            const QList<int> natures = naturesByCst_.value(cst);
            if (natures.isEmpty())
                return {QStringLiteral("01"), 1.65, 7.6, QVariant()};
            nature = double(oneOf(natures));
        }
        // For legal entities the test stops before chance is called, so they take no extra draw
        // here.
        if (cst == QLatin1String("01"))
            return naturalPerson && chance(20) ? PisCofins{cst, 0.65, 3.0, nature} : PisCofins{cst, 1.65, 7.6, nature};
        if (cst == QLatin1String("02"))
            return {cst, 2.1, 9.65, nature};
        // Situations 06, 07 and 08 end here with both rates at zero.
        return {cst, 0, 0, nature};
    }

    // Chooses the NCMs, writes one classification for each and remembers it for the later stages.
    // The CESTs written in the loop all fit their NCM; divergentCests changes some of them
    // afterwards.
    void classifications()
    {
        const CestIndex cestIndex(ref_.cest);
        // Positions are shuffled rather than the entries themselves, so the reference table keeps
        // its order.
        std::vector<int> order(ref_.ncm.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // A generator of its own, started with the same seed, does the shuffle. The choice of NCMs
        // therefore does not depend on how many draws the earlier stages took from rng_.
        std::shuffle(order.begin(), order.end(), std::mt19937(options_.seed));
        // Asking for more classifications than there are NCMs gives one for each NCM. The option
        // must not be negative, since the count is used as an offset into the vector.
        const int count = std::min<int>(options_.classifications, int(order.size()));
        // Chosen NCMs in code order, so that classification codes follow the nomenclature.
        std::vector<int> chosen(order.begin(), order.begin() + count);
        std::sort(chosen.begin(), chosen.end());

        Inserter cf(conn_, QStringLiteral("kelba_fis.classificacao_fiscal"),
                    {QStringLiteral("id_classificacao_fiscal"), QStringLiteral("descricao"),
                     QStringLiteral("codigo_classificacao"), QStringLiteral("descricao_sif"), QStringLiteral("codigo_ncm"),
                     QStringLiteral("codigo_tipo_tributacao"), QStringLiteral("aliquota_ipi"),
                     QStringLiteral("codigo_situacao_ipi"), QStringLiteral("isencao_pis_cofins"),
                     QStringLiteral("credito_presumido_pis_cofins"), QStringLiteral("codigo_situacao_pis_cofins"),
                     QStringLiteral("aliquota_pis"), QStringLiteral("aliquota_cofins"),
                     QStringLiteral("id_natureza_receita_pis_cofins"), QStringLiteral("isencao_pis_cofins_fisica"),
                     QStringLiteral("credito_presumido_pc_fisica"), QStringLiteral("codigo_situacao_pc_fisica"),
                     QStringLiteral("aliquota_pis_fisica"), QStringLiteral("aliquota_cofins_fisica"),
                     QStringLiteral("id_natureza_receita_pc_fisica"), QStringLiteral("id_observacao_pis_cofins"),
                     QStringLiteral("id_observacao_pc_fisica"), QStringLiteral("metodo_ajuste_pis_cofins_a"),
                     QStringLiteral("metodo_ajuste_pis_cofins_b"), QStringLiteral("metodo_ajuste_pis_cofins_c"),
                     QStringLiteral("codigo_cest"), QStringLiteral("unidade_tributavel"), QStringLiteral("codigo_ibge"),
                     QStringLiteral("descricao_ibge"), QStringLiteral("unidade_medida_ibge"),
                     QStringLiteral("inicio_vigencia"), QStringLiteral("fim_vigencia"),
                     QStringLiteral("possui_excecao_regra_difal"), QStringLiteral("forma_calculo_difal")},
                    report_);
        static const QStringList units{QString(), QStringLiteral("KG"), QStringLiteral("1000UN"), QStringLiteral("PARES"),
                                       QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("DUZIA"),
                                       QStringLiteral("TON"), QStringLiteral("G")};
        static const QList<double> ipiRates{0, 3.25, 5, 6.5, 9.75, 10, 15, 20};

        for (int n = 0; n < count; ++n) {
            const NcmEntry& ncm = ref_.ncm[size_t(chosen[size_t(n)])];
            // The id comes from the database sequence, not from n, so ids handed out later by the
            // same sequence carry on after the demo rows.
            const qint64 id = conn_.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fiscal"));
            Classification c{id, ncm.code, ncm.formatted, QDate()};

            // Cumulative again: 75 percent get 50, 10 percent get 51, and 52, 53 and 99 get 5
            // percent each.
            const int ipiRoll = pick(100);
            const QString ipiCst = ipiRoll < 75 ? QStringLiteral("50") : ipiRoll < 85 ? QStringLiteral("51")
                                 : ipiRoll < 90 ? QStringLiteral("52") : ipiRoll < 95 ? QStringLiteral("53")
                                 : QStringLiteral("99");
            const double ipiRate = ipiCst == QLatin1String("50") || ipiCst == QLatin1String("99") ? oneOf(ipiRates) : 0.0;
            const Treatment ipi = ipiTreatment(ipiCst);
            // Situation 99 leaves the type open, and the classification then takes type 3. The row
            // below keeps an IPI rate for type 1 only, so 99 is stored with rate 0.
            const int type = ipi.type ? ipi.type : 3;

            const PisCofins legal = pisCofins(false);
            // Natural persons share the treatment of legal entities in at least 70 percent of the
            // rows; the rest draw their own, which may turn out the same.
            const PisCofins natural = chance(70) ? legal : pisCofins(true);

            // CEST: most NCMs that admit one carry a fitting code; a handful carry one that does not fit.
            QVariant cest;
            const QList<int> fitting = cestIndex.fitting(ncm.code);
            if (!fitting.isEmpty() && chance(80)) {
                // The drawn value is a position in the CEST vector, as delivered by CestIndex.
                // Half the codes are stored without their dots, so a reader has to accept both
                // 01.001.00 and 0100100.
                const QString code = ref_.cest[size_t(oneOf(fitting))].code;
                cest = chance(50) ? QString(code).remove(QLatin1Char('.')) : code;
            }

            // Stays invalid, and is stored as null, for a classification without an end. Positions
            // 17, 217, 417 and so on end between 2023-01-31 and 2024-09-21, as up to 599 days are
            // added; positions 123, 623 and so on end in 2035.
            QDate end;
            // Fixed dates far from any day the demo runs on, so the same rows are expired every time.
            if (n % 200 == 17) {
                end = QDate(2023, 1, 31).addDays(pick(600));   // expired NCM
                expired_ << id;
            } else if (n % 500 == 123) {
                end = QDate(2035, 12, 31);                      // ends in the future
            }
            // Kept with the classification because ncmCopy later writes the same end into the
            // local NCM table.
            c.end = end;
            // One draw governs the three IBGE columns, so they are either all filled or all null.
            const bool ibge = chance(15);

            // A braced list is evaluated from left to right, so the draws inside it happen in
            // column order. Moving a value that draws changes the demo data even if the columns
            // are moved along with it.
            cf.row({double(id), ncm.description, double(id),
                    chance(5) ? QVariant(QStringLiteral("SIF ") + digitsString(rng_, 4)) : QVariant(),
                    chance(70) ? ncm.formatted : ncm.code, type, type == 1 ? ipiRate : 0.0, ipiCst, 0, 0,
                    legal.cst, legal.pis, legal.cofins, legal.nature, 0, 0, natural.cst, natural.pis, natural.cofins,
                    natural.nature, chance(10) ? QVariant(double(1 + pick(int(kObservations.size())))) : QVariant(),
                    chance(5) ? QVariant(double(1 + pick(int(kObservations.size())))) : QVariant(),
                    chance(5) ? 1 : 0, 0, 0, cest, oneOf(units),
                    ibge ? QVariant(digitsString(rng_, 7)) : QVariant(),
                    ibge ? QVariant(ncm.description.left(60).toUpper()) : QVariant(),
                    ibge ? QVariant(QStringLiteral("UN")) : QVariant(), dateValue(ncm.start), dateValue(end),
                    chance(4) ? 1 : 0, chance(15) ? QStringLiteral("D") : QStringLiteral("U")});
            classifications_.push_back(c);
        }
        // Runs after the loop because it updates rows that must already exist and walks the whole
        // list of classifications.
        divergentCests(cestIndex);
    }

    // A few classifications whose CEST their NCM does not permit: some with a CEST to suggest
    // (exact and by prefix), some whose NCM admits none, two with a CEST missing from the table.
    void divergentCests(const CestIndex& cestIndex)
    {
        // One counter for each kind of divergence, each stopping at five, so at most fifteen rows
        // are changed in the loop below.
        int withExact = 0, withPrefix = 0, without = 0;
        for (const Classification& c : classifications_) {
            const QList<int> fitting = cestIndex.fitting(c.ncm);
            const bool prefixOnly = cestIndex.byPrefixOnly(c.ncm);
            // Picks the counter of the group this NCM falls into: no CEST fits, some fit by prefix
            // only, or an exact entry exists.
            int* counter = fitting.isEmpty() ? &without : prefixOnly ? &withPrefix : &withExact;
            // The remainder test spreads the choice over the table: only ids such as 3, 10 and 17
            // are considered, not the first five of each group.
            if (*counter >= 5 || c.id % 7 != 3)
                continue;
            ++*counter;
            QString wrong;
            // Fifty draws at most, so the search ends even if nothing in the table qualifies. A
            // candidate must not fit this NCM and must itself list at least one NCM.
            for (int tries = 0; tries < 50 && wrong.isEmpty(); ++tries) {
                const int i = pick(int(ref_.cest.size()));
                if (!fitting.contains(i) && !ref_.cest[size_t(i)].ncms.isEmpty())
                    wrong = ref_.cest[size_t(i)].code;
            }
            setCest(c.id, wrong);
        }
        // One code is written without dots and one with them. They go to positions 100 and 197;
        // with 150 classifications the second is left out, and with 100 or fewer both are.
        const QStringList unknown{QStringLiteral("9999999"), QStringLiteral("98.765.43")};
        for (int i = 0; i < unknown.size(); ++i)
            if (size_t(100 + i * 97) < classifications_.size())
                setCest(classifications_[size_t(100 + i * 97)].id, unknown[i]);
    }

    // Goes past Inserter, since it changes an existing row and must not add to the row counts of
    // the report.
    void setCest(qint64 id, const QString& cest)
    {
        sql::exec(conn_, QStringLiteral("update kelba_fis.classificacao_fiscal set codigo_cest = :cest "
                                        "where id_classificacao_fiscal = :id"),
                  {{QStringLiteral("cest"), cest}, {QStringLiteral("id"), double(id)}});
    }

    // Gives some classifications rows in the dependent tables. Which ones is decided by position,
    // not by a draw, so each kind is spread evenly over the list.
    void dependents()
    {
        Inserter ipiCfop(conn_, QStringLiteral("kelba_fis.classificacao_fiscal_cfop"),
                         {QStringLiteral("id_classificacao_fiscal_cfop"), QStringLiteral("id_classificacao_fiscal"),
                          QStringLiteral("codigo_natureza_operacao"), QStringLiteral("tipo_tributacao_ipi"),
                          QStringLiteral("aliquota_ipi"), QStringLiteral("observacao"), QStringLiteral("codigo_situacao_ipi")},
                         report_);
        Inserter withoutIpi(conn_, QStringLiteral("kelba_fis.classificacao_fis_sem_ipi"),
                            {QStringLiteral("id_classificacao_fis_sem_ipi"), QStringLiteral("codigo_cliente"),
                             QStringLiteral("id_classificacao_fiscal")},
                            report_);
        // The tables for legal entities and natural persons have the same columns apart from the
        // name of their key, which is put in front of this list.
        const QStringList pcColumns{QStringLiteral("id_classificacao_fiscal"), QStringLiteral("codigo_natureza_operacao"),
                                    QStringLiteral("codigo_situacao_pis_cofins"), QStringLiteral("aliquota_pis"),
                                    QStringLiteral("aliquota_cofins"), QStringLiteral("id_natureza_receita_pis_cofins"),
                                    QStringLiteral("id_observacao_pis_cofins")};
        Inserter pc(conn_, QStringLiteral("kelba_fis.classificacao_fiscal_pc"),
                    QStringList{QStringLiteral("id_classificacao_pc")} + pcColumns, report_);
        Inserter pcNatural(conn_, QStringLiteral("kelba_fis.classificacao_fiscal_pc_fisica"),
                           QStringList{QStringLiteral("id_classificacao_pc_fisica")} + pcColumns, report_);
        Inserter perCustomer(conn_, QStringLiteral("kelba_fis.classificacao_fiscal_cliente"),
                             {QStringLiteral("id_cf_cliente"), QStringLiteral("id_classificacao_fiscal"),
                              QStringLiteral("codigo_cliente"), QStringLiteral("codigo_situacao_pis_cofins"),
                              QStringLiteral("aliquota_pis"), QStringLiteral("aliquota_cofins"),
                              QStringLiteral("id_natureza_receita_pis_cofins"), QStringLiteral("id_observacao_pis_cofins")},
                             report_);
        Inserter fcp(conn_, QStringLiteral("kelba_fis.classificacao_fiscal_fcp"),
                     {QStringLiteral("id_classificacao_fiscal"), QStringLiteral("uf"), QStringLiteral("aliquota_fcp"),
                      QStringLiteral("aliquota_icms")},
                     report_);
        // One FCP rate per state: the highest one the table lists, states without FCP left out.
        QMap<QString, double> fcpRates;
        // A state not yet in the map reads as 0, so its first positive rate is taken and later
        // ones only if higher: 1, 2, 1 leaves 2. The map is sorted by state, which keeps the order
        // of keys(), and so the drawn states, the same on each run; a QHash would not promise
        // that.
        for (const FcpEntry& f : ref_.fcp)
            if (f.rate > 0 && f.rate > fcpRates.value(f.uf))
                fcpRates.insert(f.uf, f.rate);

        // The remainders are independent, so one classification can get several kinds of rows:
        // position 47 gets both a customer with suspended IPI (47 % 40 = 7) and FCP rows (47 % 15
        // = 2).
        for (size_t n = 0; n < classifications_.size(); ++n) {
            const double id = double(classifications_[n].id);
            if (n % 20 == 5) {   // IPI by CFOP
                // Keeps a CFOP from being written twice for the same classification. A repeated
                // draw is skipped, not replaced, so one to three turns can give fewer rows than
                // turns, but at least one.
                QSet<int> used;
                for (int k = 0; k < 1 + pick(3); ++k) {
                    const int cfop = oneOf(cfopOut_);
                    if (used.contains(cfop))
                        continue;
                    used.insert(cfop);
                    // One draw sets the type, rate, note and situation together: type 2, rate 0
                    // and code 52, or type 1, rate 5 and code 50. These pairs agree with
                    // ipiTreatment.
                    const bool exempt = chance(40);
                    ipiCfop.row({double(conn_.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fiscal_cfop"))), id,
                                 double(cfop), exempt ? 2 : 1, exempt ? 0.0 : 5.0,
                                 exempt ? QVariant(QStringLiteral("Isenção conforme regulamento do IPI.")) : QVariant(),
                                 exempt ? QStringLiteral("52") : QStringLiteral("50")});
                }
            }
            if (n % 40 == 7)   // a customer with IPI suspended
                withoutIpi.row({double(conn_.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fis_sem_ipi"))),
                                double(oneOf(customers_)), id});
            if (n % 25 == 9) {   // PIS/COFINS by CFOP, legal entities and natural persons
                // Both tables get a row for the same CFOP, each with a treatment drawn for its own
                // kind of customer.
                const int cfop = oneOf(cfopOut_);
                const PisCofins t = pisCofins(false);
                pc.row({double(conn_.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fiscal_pc"))), id, double(cfop),
                        t.cst, t.pis, t.cofins, t.nature, QVariant()});
                const PisCofins f = pisCofins(true);
                pcNatural.row({double(conn_.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fiscal_pc_fis"))), id,
                               double(cfop), f.cst, f.pis, f.cofins, f.nature,
                               chance(30) ? QVariant(double(1 + pick(int(kObservations.size())))) : QVariant()});
            }
            // The list of input CFOPs is tested first because oneOf needs an element. Positions
            // with remainder 13 never meet those of the block above, as 13 % 25 is not 9, so these
            // rows cannot repeat one of its CFOPs for a classification.
            if (n % 50 == 13 && !cfopIn_.isEmpty())   // purchases credit PIS/COFINS
                pc.row({double(conn_.nextValue(QStringLiteral("kelba_fis.sq_classificacao_fiscal_pc"))), id,
                        double(oneOf(cfopIn_)), QStringLiteral("50"), 1.65, 7.6, QVariant(), QVariant()});
            if (n % 30 == 11) {   // per customer
                const PisCofins t = pisCofins(false);
                perCustomer.row({double(conn_.nextValue(QStringLiteral("kelba_fis.sq_cf_cliente"))), id,
                                 double(oneOf(customers_)), t.cst, t.pis, t.cofins, t.nature, QVariant()});
            }
            if (n % 15 == 2) {   // FCP by state
                // A fresh copy for each classification. takeAt removes the state it returns, so no
                // state comes up twice for one classification, and the loop also ends when the
                // states run out.
                QList<QString> ufs = fcpRates.keys();
                for (int k = 0; k < 1 + pick(4) && !ufs.isEmpty(); ++k) {
                    const QString uf = ufs.takeAt(pick(int(ufs.size())));
                    fcp.row({id, uf, fcpRates.value(uf), chance(30) ? QVariant(18.0) : QVariant()});
                }
            }
        }
    }

    // Writes 800 materials and, for some of them, one or two products. It needs at least one
    // classification to draw from.
    void materialsAndProducts()
    {
        Inserter material(conn_, QStringLiteral("kelba_mat.material"),
                          {QStringLiteral("codigo_material"), QStringLiteral("nome"), QStringLiteral("tipo_produto"),
                           QStringLiteral("tipo_servico"), QStringLiteral("id_classificacao_fiscal")},
                          report_);
        Inserter product(conn_, QStringLiteral("kelba_ven.produto"),
                         {QStringLiteral("codigo_produto"), QStringLiteral("codigo_material"), QStringLiteral("descricao"),
                          QStringLiteral("principal"), QStringLiteral("id_classificacao_fiscal")},
                         report_);
        QList<qint64> ids;
        for (const Classification& c : classifications_)
            ids << c.id;
        static const QStringList models{QStringLiteral("modelo A"), QStringLiteral("modelo B"), QStringLiteral("linha premium"),
                                        QStringLiteral("embalagem econômica"), QStringLiteral("uso industrial")};
        // Product codes start at 200001 and material codes run from 100001 to 100800, so the two
        // ranges do not overlap.
        int productCode = 200000;
        // Each expired classification gets two materials: with three of them, materials 0 to 5 use
        // 0, 1, 2, 0, 1, 2 and the rest draw freely. With none expired the condition is false from
        // the start, so the remainder by zero is never computed.
        for (int m = 0; m < 800; ++m) {
            // The first materials use the expired classifications, so the NCM update has work to show.
            const qint64 cfId = m < expired_.size() * 2 ? expired_[m % expired_.size()] : oneOf(ids);
            const QString code = QString::number(100001 + m);
            const QString name = descriptionOf(cfId).left(80) + QStringLiteral(" - ") + oneOf(models);
            // Materials 49, 99, 149 and so on are services. They get no product, and neither do
            // those whose number leaves 3 when divided by 4.
            const bool service = m % 50 == 49;
            material.row({code, name, service ? 0 : 1, service ? 1 : 0, double(cfId)});
            if (service || m % 4 == 3)
                continue;
            // The main product. In 15 percent of the cases it names a classification of its own,
            // which may differ from that of its material; otherwise the column is null.
            product.row({QString::number(++productCode), code, name, 1,
                         chance(15) ? QVariant(double(oneOf(ids))) : QVariant()});
            // A second product of the same material, marked as not the main one, under the next
            // code.
            if (chance(20))
                product.row({QString::number(++productCode), code, name + QStringLiteral(" (caixa)"), 0, QVariant()});
        }
    }

    // Reads the text back from the rows written earlier over the same connection, because the
    // remembered classifications do not hold their description. This costs one query for each
    // material.
    QString descriptionOf(qint64 id)
    {
        return sql::scalar(conn_, QStringLiteral("select substr(descricao, 1, 120) from kelba_fis.classificacao_fiscal "
                                                 "where id_classificacao_fiscal = :id"),
                           {{QStringLiteral("id"), double(id)}})
            .toString();
    }

    // The local copy of the web service's NCM table: the classifications' NCMs, a few codes that no
    // classification has yet (to include) and a few whose validity changed (to update).
    void ncmCopy()
    {
        Inserter ws(conn_, QStringLiteral("kelba_fis.ncm_ws"),
                    {QStringLiteral("ncm"), QStringLiteral("ncm_formatado"), QStringLiteral("descricao"),
                     QStringLiteral("inicio_vigencia"), QStringLiteral("fim_vigencia"),
                     QStringLiteral("codigo_situacao_pc_fisica"), QStringLiteral("aliquota_pis_fisica"),
                     QStringLiteral("aliquota_cofins_fisica"), QStringLiteral("data_ultima_atualizacao")},
                    report_);
        // A fixed moment rather than the current time, so that two runs with the same seed write
        // the same rows.
        const QString delivered = QStringLiteral("2025-11-02 08:00:00");
        QSet<QString> used;
        // Holds pointers into the reference vector, which must not grow or be replaced while this
        // map is in use.
        QHash<QString, const NcmEntry*> byCode;
        for (const NcmEntry& e : ref_.ncm)
            byCode.insert(e.code, &e);
        for (size_t n = 0; n < classifications_.size(); ++n) {
            const Classification& c = classifications_[n];
            // Cannot be null: the code of each classification was taken from this same reference
            // table.
            const NcmEntry* e = byCode.value(c.ncm);
            used.insert(c.ncm);
            // Start and end begin as they were written for the classification. Positions 41, 341
            // and so on then get an end, and positions 77, 377 and so on another start, which are
            // the differences an update can find.
            QDate start = e->start;
            QDate end = c.end;
            if (n % 300 == 41 && !end.isValid())
                end = QDate(2025, 12, 31);          // the service has ended it; the classification not yet
            else if (n % 300 == 77)
                start = QDate(2025, 1, 1);          // the service moved its start
            ws.row({c.ncm, c.formatted, e->description, dateValue(start), dateValue(end), QStringLiteral("01"), 1.65, 7.6,
                    delivered});
        }
        // Adds up to 25 codes that no classification uses.
        int added = 0;
        for (const NcmEntry& e : ref_.ncm) {
            if (added >= 25)
                break;
            // The test for used codes comes first, so only unused ones take a draw. About one in a
            // hundred of those is kept, which spreads the additions over the table instead of
            // taking the first 25; a small table may give fewer.
            if (used.contains(e.code) || pick(100) != 0)
                continue;
            ++added;
            ws.row({e.code, e.formatted, e.description, dateValue(e.start), QVariant(),
                    chance(50) ? QStringLiteral("01") : QStringLiteral("06"), 1.65, 7.6, delivered});
        }
    }

    void settings()
    {
        sql::exec(conn_, QStringLiteral("insert into kelba.config_kelba (id_config, url_base_webservice_fiscal) values (1, null)"));
        // This row is written without Inserter, so it is counted by hand.
        ++report_.rows[QStringLiteral("kelba.config_kelba")];
        // A read-only user for trying the permission switches of the list.
        for (Action a : {Action::Insert, Action::Update, Action::Delete})
            setPermission(conn_, QStringLiteral("CONSULTA"), QStringLiteral("F_CLASSIFICACAO_FISCAL"), a, true);
        // This user gets the delete switch alone, where the one above gets all three.
        setPermission(conn_, QStringLiteral("ESTAGIARIO"), QStringLiteral("F_CLASSIFICACAO_FISCAL"), Action::Delete, true);
        // Assigned, not counted: it stands for the two users above, not for the four calls. Adjust
        // it when a user is added or removed.
        report_.rows[QStringLiteral("kelba.permissao")] = 2;
    }

    // What the later stages need of a written classification, kept in memory. The plain code
    // serves for lookups, the formatted one for display, and an invalid end means that none was
    // set.
    struct Classification {
        qint64 id;
        QString ncm;
        QString formatted;
        QDate end;
    };

    db::Connection& conn_;
    // A reference, so the caller's options must live until run has returned.
    const DemoOptions& options_;
    DemoReport& report_;
    // The one stream that nearly all draws share; the choice of NCMs has its own.
    QRandomGenerator rng_;
    ReferenceData ref_;
    QStringList states_;
    QList<int> cfopOut_, cfopIn_;
    QHash<QString, QList<int>> naturesByCst_;
    QList<int> customers_;
    // In NCM table order, the order of writing. The stages select by position in this list, so
    // reordering it would move the special cases to other rows.
    std::vector<Classification> classifications_;
    // Ids of the classifications whose end lies in the past. The first materials are tied to them.
    QList<qint64> expired_;
};

}  // namespace

// Commit is reached only when every stage has returned, so an exception from any of them leaves
// without committing and no report is returned.
DemoReport fillDemoData(db::Connection& conn, const DemoOptions& options)
{
    DemoReport report;
    db::TransactionGuard transaction(conn);
    DemoBuilder(conn, options, report).run();
    transaction.Commit();
    return report;
}

}  // namespace hostdb
