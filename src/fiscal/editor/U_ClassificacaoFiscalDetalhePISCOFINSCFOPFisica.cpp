/*
 * Configures TVariacaoPisCofinsCfop for the final-consumer list: the constructor passes names,
 * titles, table, key and sequence, and adds no behaviour of its own to the shared base class.
 */
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica.h"

#include "db/TDataSource.h"

// The source needs its dataset attached beforehand, since DataSet() is read during initialisation
// of the base. Table, key and sequence belong together: the key named here is the one
// Q_CFOP_PIS_COFINS_FISICA selects from the same table.
TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica::TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica(TDetailForm* owner, db::TDataSource* variacoes)
    : TVariacaoPisCofinsCfop(owner, {QStringLiteral("F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica"),
                                     {QStringLiteral("Variações PIS/COFINS por CFOP da Classificação Fiscal - Consumidor Final/Pessoa Fisica"),
                                      QStringLiteral("Variaciones PIS/COFINS por CFOP de la Clasificación Fiscal - Consumidor Final/Persona Física"),
                                      QStringLiteral("PIS/COFINS variations by CFOP of the Tax Classification - Final Consumer/Natural Person")},
                                     variacoes->DataSet(),
                                     variacoes,
                                     QStringLiteral("upd_CFOP_PIS_COFINS_FISICA"),
                                     QStringLiteral("kelba_fis.classificacao_fiscal_pc_fisica"),
                                     QStringLiteral("ID_CLASSIFICACAO_PC_FISICA"),
                                     QStringLiteral("old_ID_CLASSIFICACAO_PC_FISICA"),
                                     QStringLiteral("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC_FIS")})
{
}
