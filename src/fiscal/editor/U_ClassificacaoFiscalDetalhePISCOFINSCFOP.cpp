/*
 * Supplies TVariacaoPisCofinsCfop with the form name, the titles in three languages and the table,
 * key and sequence of one list; the editing itself is left to that base class.
 */
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOP.h"

#include "db/TDataSource.h"

// The source must already have its dataset, because DataSet() is called while the base is being
// initialised. Table and key have to stay those that Q_CFOP_PIS_COFINS selects.
TF_ClassificacaoFiscalDetalhePISCOFINSCFOP::TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(TDetailForm* owner, db::TDataSource* variacoes)
    : TVariacaoPisCofinsCfop(owner, {QStringLiteral("F_ClassificacaoFiscalDetalhePISCOFINSCFOP"),
                                     {QStringLiteral("Variações PIS/COFINS por CFOP da Classificação Fiscal"),
                                      QStringLiteral("Variaciones PIS/COFINS por CFOP de la Clasificación Fiscal"),
                                      QStringLiteral("PIS/COFINS variations by CFOP of the Tax Classification")},
                                     variacoes->DataSet(),
                                     variacoes,
                                     QStringLiteral("Upd_CFOP_PIS_COFINS"),
                                     QStringLiteral("kelba_fis.classificacao_fiscal_pc"),
                                     QStringLiteral("ID_CLASSIFICACAO_PC"),
                                     QStringLiteral("OLD_ID_CLASSIFICACAO_PC"),
                                     QStringLiteral("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC")})
{
}
