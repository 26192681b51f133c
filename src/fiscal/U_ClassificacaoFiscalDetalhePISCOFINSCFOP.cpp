/*
 * Sets up the PIS/COFINS variations by CFOP of a tax classification by giving the shared
 * TVariacaoPisCofinsCfop its titles, table, key and sequence.
 */
#include "fiscal/U_ClassificacaoFiscalDetalhePISCOFINSCFOP.h"

#include "fiscal/U_Classificacao_Fiscal_Detalhe.h"

// The owner's query and data source are read while the base is being constructed, so the owner
// must have created both before it creates this window. Rows then go through the owner's own
// query.
TF_ClassificacaoFiscalDetalhePISCOFINSCFOP::TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(TF_Classificacao_Fiscal_Detalhe* owner)
    : TVariacaoPisCofinsCfop(owner, {QStringLiteral("F_ClassificacaoFiscalDetalhePISCOFINSCFOP"),
                                     {QStringLiteral("Variações PIS/COFINS por CFOP da Classificação Fiscal"),
                                      QStringLiteral("Variaciones PIS/COFINS por CFOP de la Clasificación Fiscal"),
                                      QStringLiteral("PIS/COFINS variations by CFOP of the Tax Classification")},
                                     owner->Q_CFOP_PIS_COFINS,
                                     owner->DS_CFOP_PIS_COFINS,
                                     QStringLiteral("Upd_CFOP_PIS_COFINS"),
                                     QStringLiteral("kelba_fis.classificacao_fiscal_pc"),
                                     QStringLiteral("ID_CLASSIFICACAO_PC"),
                                     QStringLiteral("OLD_ID_CLASSIFICACAO_PC"),
                                     QStringLiteral("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC")})
{
}
