/*
 * Keeps the table kelba_fis.ncm_ws in step with the NCM objects it is given, writing only what
 * differs. Prepara must run first, as it gives the query its SQL and cached updates; the
 * constructor then loads the whole table and indexes its row numbers by code. Grava looks each
 * object up in that index, and leaves the row alone, edits it or appends a new one. The index
 * holds only while rows are neither removed nor reordered in the query.
 */
#include "NcmCopiaLocal.h"

#include "db/TQuery.h"
#include "db/TUpdateSQL.h"

namespace {

// The type of the new value chooses the comparison. An empty new text counts as null, so ""
// against a null field is equal and "" against "01" is not. Numbers are compared exactly, without
// tolerance.
bool MesmoValor(db::TField& campo, const QVariant& valor)
{
    const QVariant atual = campo.AsVariant();
    const bool nuloAtual = !atual.isValid() || atual.isNull();
    const bool nuloNovo = !valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
    if (nuloAtual || nuloNovo)
        return nuloAtual == nuloNovo;
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return campo.AsDateTime() == valor.toDateTime();
    case QMetaType::Double:
        return campo.AsFloat() == valor.toDouble();
    default:
        return campo.AsString() == valor.toString();
    }
}

// The query (prepared as below) reopened over the whole copy.
db::TQuery& Reaberta(db::TQuery& consulta)
{
    consulta.Close();
    consulta.Open();
    // Loads every row now, so that LoadedCount in the constructor is the full count.
    consulta.FetchAll();
    return consulta;
}

}  // namespace

void NcmCopiaLocal::Prepara(db::TQuery& consulta, db::TUpdateSQL& atualizacao)
{
    consulta.SQL().SetText(QStringLiteral("select * from kelba_fis.ncm_ws"));
    consulta.CachedUpdates = true;
    // The query keeps only a pointer, so atualizacao must live as long as the query applies
    // updates.
    consulta.UpdateObject = &atualizacao;
    atualizacao.InsertSQL.SetText(QStringLiteral(
        "insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, codigo_situacao_pc_fisica,\n"
        "  aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao)\n"
        "values (:ncm, :ncm_formatado, :descricao, :inicio_vigencia, :fim_vigencia, :codigo_situacao_pc_fisica,\n"
        "  :aliquota_pis_fisica, :aliquota_cofins_fisica, :data_ultima_atualizacao)"));
    // Sets the same six columns that Grava compares. One compared there but absent here would
    // never be saved.
    atualizacao.ModifySQL.SetText(QStringLiteral(
        "update kelba_fis.ncm_ws set inicio_vigencia = :inicio_vigencia, fim_vigencia = :fim_vigencia,\n"
        "  codigo_situacao_pc_fisica = :codigo_situacao_pc_fisica, aliquota_pis_fisica = :aliquota_pis_fisica,\n"
        "  aliquota_cofins_fisica = :aliquota_cofins_fisica, data_ultima_atualizacao = :data_ultima_atualizacao\n"
        "where ncm = :ncm"));
}

// Members are initialised in the order the class declares them, so consulta_ must be declared
// before the fields, which are looked up in the reopened query.
NcmCopiaLocal::NcmCopiaLocal(db::TQuery& consulta)
    : consulta_(Reaberta(consulta)),
      ncm_(consulta_.FieldByName(QStringLiteral("ncm"))),
      ncmFormatado_(consulta_.FieldByName(QStringLiteral("ncm_formatado"))),
      descricao_(consulta_.FieldByName(QStringLiteral("descricao"))),
      inicioVigencia_(consulta_.FieldByName(QStringLiteral("inicio_vigencia"))),
      fimVigencia_(consulta_.FieldByName(QStringLiteral("fim_vigencia"))),
      codigoSituacaoPcFisica_(consulta_.FieldByName(QStringLiteral("codigo_situacao_pc_fisica"))),
      aliquotaPisFisica_(consulta_.FieldByName(QStringLiteral("aliquota_pis_fisica"))),
      aliquotaCofinsFisica_(consulta_.FieldByName(QStringLiteral("aliquota_cofins_fisica"))),
      dataUltimaAtualizacao_(consulta_.FieldByName(QStringLiteral("data_ultima_atualizacao")))
{
    linhaDoNcm_.reserve(consulta_.LoadedCount());
    for (consulta_.First(); !consulta_.Eof(); consulta_.Next())
        linhaDoNcm_.insert(ncm_.AsString(), consulta_.RecNo());
}

NcmCopiaLocal::Resultado NcmCopiaLocal::Grava(const NcmObjeto& o)
{
    // One list serves both the comparison and the writing, so the two cannot drift apart. An
    // invalid end date becomes null.
    const std::pair<db::TField*, QVariant> valores[]{
        {&inicioVigencia_, o.inicioVigencia},
        {&fimVigencia_, o.fimVigencia.isValid() ? QVariant(o.fimVigencia) : QVariant()},
        {&codigoSituacaoPcFisica_, o.codigoSituacaoPcFisica},
        {&aliquotaPisFisica_, o.aliquotaPisFisica},
        {&aliquotaCofinsFisica_, o.aliquotaCofinsFisica},
        {&dataUltimaAtualizacao_, o.dataUltimaAtualizacao},
    };
    Resultado resultado = Resultado::Alterado;
    const auto linha = linhaDoNcm_.constFind(o.ncm);
    if (linha != linhaDoNcm_.cend()) {
        // The fields read the current row, so the query must be on it before comparing.
        consulta_.SetRecNo(*linha);
        bool igual = true;
        for (const auto& [campo, valor] : valores)
            igual = igual && MesmoValor(*campo, valor);
        if (igual)
            return Resultado::Inalterado;
        consulta_.Edit();
    } else {
        resultado = Resultado::Incluido;
        // Adding at the end keeps the row numbers already indexed valid.
        consulta_.Last();
        consulta_.Append();
        // The code and its two texts are written only on insertion; a later change in them alone
        // returns Inalterado.
        ncm_.SetAsString(o.ncm);
        ncmFormatado_.SetAsString(o.ncmFormatado);
        descricao_.SetAsString(o.descricao);
    }
    for (const auto& [campo, valor] : valores)
        campo->SetAsVariant(valor);
    consulta_.Post();
    // Sends this one row through the SQL set in Prepara; CommitUpdates then clears it from the
    // cache so the next call does not send it again.
    consulta_.ApplyUpdates();
    consulta_.CommitUpdates();
    // Without this, the same code given twice would be inserted twice; now the second call finds
    // the row.
    if (resultado == Resultado::Incluido)
        linhaDoNcm_.insert(o.ncm, consulta_.RecNo());
    return resultado;
}
