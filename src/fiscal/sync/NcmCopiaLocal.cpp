/*
 * Merges NCM records one by one into the table kelba_fis.ncm_ws and tells for each whether it was
 * added, changed or left alone. Prepara must set up the query first, because the constructor loads
 * the whole table through it and indexes the rows by code. Grava then sends a code found in that
 * index through the query's cached updates, and any other code through prepared statements,
 * remembering what it wrote in case the code comes again.
 */
#include "NcmCopiaLocal.h"

#include "db/Connection.h"
#include "db/Exceptions.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"

namespace {

// An empty text is stored as null.
bool Nulo(const QVariant& valor)
{
    // Only empty text is treated this way; a rate of 0 is a value.
    return !valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
}

bool MesmoValor(db::TField& campo, const QVariant& valor)
{
    const QVariant atual = campo.AsVariant();
    const bool nuloAtual = !atual.isValid() || atual.isNull();
    const bool nuloNovo = Nulo(valor);
    // Two nulls are equal and a null differs from any value, so the comparisons below always have
    // two real values.
    if (nuloAtual || nuloNovo)
        return nuloAtual == nuloNovo;
    // The incoming value's type picks the comparison, so dates and rates do not depend on how they
    // are written as text.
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
    // Every row must be loaded: a code left unfetched would be missing from the index and be
    // inserted again.
    consulta.FetchAll();
    return consulta;
}

}  // namespace

void NcmCopiaLocal::Prepara(db::TQuery& consulta, db::TUpdateSQL& atualizacao)
{
    consulta.SQL().SetText(QStringLiteral("select * from kelba_fis.ncm_ws"));
    consulta.CachedUpdates = true;
    // The query keeps this pointer and the merge reads its SQL later, so atualizacao must outlive
    // both.
    consulta.UpdateObject = &atualizacao;
    atualizacao.InsertSQL.SetText(QStringLiteral(
        "insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, codigo_situacao_pc_fisica,\n"
        "  aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao)\n"
        "values (:ncm, :ncm_formatado, :descricao, :inicio_vigencia, :fim_vigencia, :codigo_situacao_pc_fisica,\n"
        "  :aliquota_pis_fisica, :aliquota_cofins_fisica, :data_ultima_atualizacao)"));
    // ncm_formatado and descricao are written only on insert; Grava does not compare them either.
    atualizacao.ModifySQL.SetText(QStringLiteral(
        "update kelba_fis.ncm_ws set inicio_vigencia = :inicio_vigencia, fim_vigencia = :fim_vigencia,\n"
        "  codigo_situacao_pc_fisica = :codigo_situacao_pc_fisica, aliquota_pis_fisica = :aliquota_pis_fisica,\n"
        "  aliquota_cofins_fisica = :aliquota_cofins_fisica, data_ultima_atualizacao = :data_ultima_atualizacao\n"
        "where ncm = :ncm"));
}

// The field references need the open query, so consulta_ must be declared before them in the
// class.
NcmCopiaLocal::NcmCopiaLocal(db::TQuery& consulta)
    : consulta_(Reaberta(consulta)),
      inclusao_(consulta.Database()->connection().prepare(consulta.UpdateObject->InsertSQL.Text())),
      ncm_(consulta_.FieldByName(QStringLiteral("ncm"))),
      inicioVigencia_(consulta_.FieldByName(QStringLiteral("inicio_vigencia"))),
      fimVigencia_(consulta_.FieldByName(QStringLiteral("fim_vigencia"))),
      codigoSituacaoPcFisica_(consulta_.FieldByName(QStringLiteral("codigo_situacao_pc_fisica"))),
      aliquotaPisFisica_(consulta_.FieldByName(QStringLiteral("aliquota_pis_fisica"))),
      aliquotaCofinsFisica_(consulta_.FieldByName(QStringLiteral("aliquota_cofins_fisica"))),
      dataUltimaAtualizacao_(consulta_.FieldByName(QStringLiteral("data_ultima_atualizacao")))
{
    linhaDoNcm_.reserve(consulta_.LoadedCount());
    // The record numbers stay valid because new codes are inserted outside this query.
    for (consulta_.First(); !consulta_.Eof(); consulta_.Next())
        linhaDoNcm_.insert(ncm_.AsString(), consulta_.RecNo());
}

NcmCopiaLocal::Resultado NcmCopiaLocal::Grava(const NcmObjeto& o)
{
    // The order here must match campos below and nomes in GravaNova, which are paired by index. An
    // invalid end date becomes null.
    const Valores valores{o.inicioVigencia, o.fimVigencia.isValid() ? QVariant(o.fimVigencia) : QVariant(), o.codigoSituacaoPcFisica,
                          o.aliquotaPisFisica, o.aliquotaCofinsFisica, o.dataUltimaAtualizacao};
    const auto linha = linhaDoNcm_.constFind(o.ncm);
    if (linha == linhaDoNcm_.cend())
        return GravaNova(o, valores);
    // A code of the copy as read: changed through the query, as a screen saves it (a row another
    // desktop changed meanwhile is not overwritten).
    db::TField* const campos[]{&inicioVigencia_,   &fimVigencia_,          &codigoSituacaoPcFisica_,
                               &aliquotaPisFisica_, &aliquotaCofinsFisica_, &dataUltimaAtualizacao_};
    consulta_.SetRecNo(*linha);
    bool igual = true;
    for (size_t i = 0; i < valores.size(); ++i)
        igual = igual && MesmoValor(*campos[i], valores[i]);
    // The last-update date is compared too, so a new date alone makes the row Alterado.
    if (igual)
        return Resultado::Inalterado;
    consulta_.Edit();
    for (size_t i = 0; i < valores.size(); ++i)
        campos[i]->SetAsVariant(valores[i]);
    // Post only fills the cache, ApplyUpdates writes the row, and CommitUpdates then clears it, so
    // each call leaves no pending change.
    consulta_.Post();
    consulta_.ApplyUpdates();
    consulta_.CommitUpdates();
    return Resultado::Alterado;
}

NcmCopiaLocal::Resultado NcmCopiaLocal::GravaNova(const NcmObjeto& o, const Valores& valores)
{
    static const QString nomes[]{QStringLiteral("inicio_vigencia"),           QStringLiteral("fim_vigencia"),
                                 QStringLiteral("codigo_situacao_pc_fisica"), QStringLiteral("aliquota_pis_fisica"),
                                 QStringLiteral("aliquota_cofins_fisica"),    QStringLiteral("data_ultima_atualizacao")};
    Valores guardados;   // as the row holds them: an empty text is null
    for (size_t i = 0; i < valores.size(); ++i)
        guardados[i] = Nulo(valores[i]) ? QVariant() : valores[i];
    Resultado resultado = Resultado::Incluido;
    db::Statement* comando = &inclusao_;
    if (const auto novo = novos_.find(o.ncm); novo != novos_.end()) {
        // A code sent with rate 1.65 is Incluido, sent again unchanged Inalterado, and then with
        // 2.10 Alterado.
        if (*novo == guardados)
            return Resultado::Inalterado;
        // Added by this merge a moment ago and sent again: its row is this merge's own.
        if (!alteracaoDeNovo_)
            alteracaoDeNovo_.emplace(consulta_.Database()->connection().prepare(consulta_.UpdateObject->ModifySQL.Text()));
        comando = &*alteracaoDeNovo_;
        resultado = Resultado::Alterado;
    } else {
        // Only the insert has these two parameters.
        comando->bind(QStringLiteral("ncm_formatado"), o.ncmFormatado);
        comando->bind(QStringLiteral("descricao"), o.descricao);
    }
    comando->bind(QStringLiteral("ncm"), o.ncm);
    for (size_t i = 0; i < valores.size(); ++i)
        comando->bind(nomes[i], guardados[i]);
    // Exactly one row must be affected. Throwing before novos_ is updated keeps it equal to the
    // last successful write.
    if (comando->exec() != 1)
        throw db::EDatabaseError(QStringLiteral("Update failed"));
    novos_.insert(o.ncm, guardados);
    return resultado;
}
