// The merge into the local NCM copy writes new codes with a statement of its own: what it stores, and
// what it answers for each object, must be what the copy's dataset stored and answered when every
// object went through Append/Edit and Post.
#include "NcmCopiaLocal.h"
#include "PluginFixture.h"

#include "db/TQuery.h"
#include "db/TUpdateSQL.h"

namespace {

NcmObjeto Objeto(const QString& ncm, const QString& descricao, const QDateTime& inicio, const QDateTime& fim, const QString& cst,
                 const QVariant& pis, const QVariant& cofins)
{
    return {ncm,         ncm.left(4) + '.' + ncm.mid(4, 2) + '.' + ncm.mid(6), descricao, inicio, fim, cst, pis, cofins,
            QDateTime(QDate(2025, 11, 2), QTime(10, 20, 30))};
}

struct NcmCopiaLocalTest : PluginTest {
    db::TQuery consulta;
    db::TUpdateSQL atualizacao;

    NcmCopiaLocalTest() { NcmCopiaLocal::Prepara(consulta, atualizacao); }

    // The copy as a code the screens already had: one to be changed, one to be left as it is.
    void Semeia()
    {
        exec(QStringLiteral("delete from kelba_fis.ncm_ws"));
        for (const char* ncm : {"01012100", "01012900"})
            exec(QStringLiteral("insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, "
                                "codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao) "
                                "values ('%1', '%1', 'Local', to_date('01/04/2022', 'dd/mm/yyyy'), null, '01', 1.65, 7.6, "
                                "to_date('02/11/2025 10:20:30', 'dd/mm/yyyy hh24:mi:ss'))")
                     .arg(QLatin1String(ncm)));
    }

    // Every row of the copy, each value with the type it reads back as.
    QStringList Copia()
    {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("select * from kelba_fis.ncm_ws order by ncm"));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const QVariant v = q.Fields(i).AsVariant();
                valores << (v.isValid() ? QString::fromLatin1(v.typeName()) + ':' + v.toString() : QStringLiteral("null"));
            }
            linhas << valores.join(QLatin1Char('|'));
        }
        return linhas;
    }
};

// Each object as the copy's dataset saves it: a new code appended, a code it holds edited.
NcmCopiaLocal::Resultado GravaPeloDataset(db::TQuery& consulta, const NcmObjeto& o)
{
    const std::pair<QString, QVariant> valores[]{
        {QStringLiteral("inicio_vigencia"), o.inicioVigencia},
        {QStringLiteral("fim_vigencia"), o.fimVigencia.isValid() ? QVariant(o.fimVigencia) : QVariant()},
        {QStringLiteral("codigo_situacao_pc_fisica"), o.codigoSituacaoPcFisica},
        {QStringLiteral("aliquota_pis_fisica"), o.aliquotaPisFisica},
        {QStringLiteral("aliquota_cofins_fisica"), o.aliquotaCofinsFisica},
        {QStringLiteral("data_ultima_atualizacao"), o.dataUltimaAtualizacao},
    };
    auto resultado = NcmCopiaLocal::Resultado::Alterado;
    if (consulta.Locate({QStringLiteral("ncm")}, {o.ncm})) {
        bool igual = true;
        for (const auto& [campo, valor] : valores) {
            db::TField& f = consulta.FieldByName(campo);
            const bool nuloNovo = !valor.isValid() || valor.isNull() || valor.toString().isEmpty();
            igual = igual && (f.IsNull() || nuloNovo ? f.IsNull() == nuloNovo
                              : valor.typeId() == QMetaType::QDateTime ? f.AsDateTime() == valor.toDateTime()
                              : valor.typeId() == QMetaType::Double    ? f.AsFloat() == valor.toDouble()
                                                                       : f.AsString() == valor.toString());
        }
        if (igual) return NcmCopiaLocal::Resultado::Inalterado;
        consulta.Edit();
    } else {
        resultado = NcmCopiaLocal::Resultado::Incluido;
        consulta.Append();
        consulta.FieldByName(QStringLiteral("ncm")).SetAsString(o.ncm);
        consulta.FieldByName(QStringLiteral("ncm_formatado")).SetAsString(o.ncmFormatado);
        consulta.FieldByName(QStringLiteral("descricao")).SetAsString(o.descricao);
    }
    for (const auto& [campo, valor] : valores) consulta.FieldByName(campo).SetAsVariant(valor);
    consulta.Post();
    consulta.ApplyUpdates();
    consulta.CommitUpdates();
    return resultado;
}

TEST_F(NcmCopiaLocalTest, TheMergeStoresAndAnswersWhatTheDatasetsOwnSavesDid)
{
    const QDateTime inicio(QDate(2022, 4, 1), QTime(0, 0));
    const QDateTime fim(QDate(2024, 6, 30), QTime(0, 0));
    const QList<NcmObjeto> objetos{
        // new: every value given; no end; an empty situation and no rates; the zero date as start
        Objeto("02011000", "Carnes", inicio, fim, "06", 1.65, 7.6),
        Objeto("02012010", "Quartos", inicio, QDateTime(), "", QVariant(), QVariant()),
        Objeto("02012020", "", DataZero(), QDateTime(), "01", 0.0, 3.0),
        // held by the copy: changed, and the same again
        Objeto("01012100", "Outra descrição", inicio, fim, "01", 1.65, 7.6),
        Objeto("01012900", "Outra descrição", inicio, QDateTime(), "01", 1.65, 7.6),
        // a new code sent again: unchanged, then changed, then back to null rates
        Objeto("02011000", "Carnes", inicio, fim, "06", 1.65, 7.6),
        Objeto("02011000", "Carnes", inicio, QDateTime(), "06", 2.0, 7.6),
        Objeto("02011000", "Carnes", inicio, QDateTime(), "", QVariant(), QVariant()),
        Objeto("02012010", "Quartos", inicio, QDateTime(), "", QVariant(), QVariant()),
    };

    Semeia();
    QList<NcmCopiaLocal::Resultado> esperados;
    consulta.Open();
    consulta.FetchAll();
    for (const NcmObjeto& o : objetos) esperados << GravaPeloDataset(consulta, o);
    const QStringList esperada = Copia();

    Semeia();
    QList<NcmCopiaLocal::Resultado> resultados;
    NcmCopiaLocal copia(consulta);
    for (const NcmObjeto& o : objetos) resultados << copia.Grava(o);

    EXPECT_EQ(resultados, esperados);
    EXPECT_EQ(Copia(), esperada);
    ASSERT_EQ(esperada.size(), 5);
    EXPECT_EQ(esperados.count(NcmCopiaLocal::Resultado::Inalterado), 3);
}

}  // namespace
