#include "NcmCopiaLocal.h"

#include "db/TQuery.h"
#include "db/TUpdateSQL.h"

namespace {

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

}  // namespace

void NcmCopiaLocal::Prepara(db::TQuery& consulta, db::TUpdateSQL& atualizacao)
{
    consulta.SQL().SetText(QStringLiteral("select * from kelba_fis.ncm_ws"));
    consulta.CachedUpdates = true;
    consulta.UpdateObject = &atualizacao;
    atualizacao.InsertSQL.SetText(QStringLiteral(
        "insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, codigo_situacao_pc_fisica,\n"
        "  aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao)\n"
        "values (:ncm, :ncm_formatado, :descricao, :inicio_vigencia, :fim_vigencia, :codigo_situacao_pc_fisica,\n"
        "  :aliquota_pis_fisica, :aliquota_cofins_fisica, :data_ultima_atualizacao)"));
    atualizacao.ModifySQL.SetText(QStringLiteral(
        "update kelba_fis.ncm_ws set inicio_vigencia = :inicio_vigencia, fim_vigencia = :fim_vigencia,\n"
        "  codigo_situacao_pc_fisica = :codigo_situacao_pc_fisica, aliquota_pis_fisica = :aliquota_pis_fisica,\n"
        "  aliquota_cofins_fisica = :aliquota_cofins_fisica, data_ultima_atualizacao = :data_ultima_atualizacao\n"
        "where ncm = :ncm"));
}

NcmCopiaLocal::NcmCopiaLocal(db::TQuery& consulta) : consulta_(consulta)
{
    consulta_.Close();
    consulta_.Open();
    consulta_.FetchAll();
    db::TField& ncm = consulta_.FieldByName(QStringLiteral("ncm"));
    linhaDoNcm_.reserve(consulta_.LoadedCount());
    for (consulta_.First(); !consulta_.Eof(); consulta_.Next())
        linhaDoNcm_.insert(ncm.AsString(), consulta_.RecNo());
}

NcmCopiaLocal::Resultado NcmCopiaLocal::Grava(const NcmObjeto& o)
{
    const QList<std::pair<QString, QVariant>> valores{
        {QStringLiteral("inicio_vigencia"), o.inicioVigencia},
        {QStringLiteral("fim_vigencia"), o.fimVigencia.isValid() ? QVariant(o.fimVigencia) : QVariant()},
        {QStringLiteral("codigo_situacao_pc_fisica"), o.codigoSituacaoPcFisica},
        {QStringLiteral("aliquota_pis_fisica"), o.aliquotaPisFisica},
        {QStringLiteral("aliquota_cofins_fisica"), o.aliquotaCofinsFisica},
        {QStringLiteral("data_ultima_atualizacao"), o.dataUltimaAtualizacao},
    };
    Resultado resultado = Resultado::Alterado;
    const auto linha = linhaDoNcm_.constFind(o.ncm);
    if (linha != linhaDoNcm_.cend()) {
        consulta_.SetRecNo(*linha);
        bool igual = true;
        for (const auto& [campo, valor] : valores)
            igual = igual && MesmoValor(consulta_.FieldByName(campo), valor);
        if (igual)
            return Resultado::Inalterado;
        consulta_.Edit();
    } else {
        resultado = Resultado::Incluido;
        consulta_.Last();
        consulta_.Append();
        consulta_.FieldByName(QStringLiteral("ncm")).SetAsString(o.ncm);
        consulta_.FieldByName(QStringLiteral("ncm_formatado")).SetAsString(o.ncmFormatado);
        consulta_.FieldByName(QStringLiteral("descricao")).SetAsString(o.descricao);
    }
    for (const auto& [campo, valor] : valores)
        consulta_.FieldByName(campo).SetAsVariant(valor);
    consulta_.Post();
    consulta_.ApplyUpdates();
    consulta_.CommitUpdates();
    if (resultado == Resultado::Incluido)
        linhaDoNcm_.insert(o.ncm, consulta_.RecNo());
    return resultado;
}
