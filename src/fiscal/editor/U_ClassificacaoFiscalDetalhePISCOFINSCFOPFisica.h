#pragma once
// The editor of one PIS/COFINS variation by CFOP for sales to final consumers and natural persons
// ("Variações PIS/COFINS por CFOP da Classificação Fiscal - Consumidor Final/Pessoa Fisica"), over
// the classification editor's Q_CFOP_PIS_COFINS_FISICA.
#include "fiscal/editor/VariacaoPisCofinsCfop.h"

class TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica : public TVariacaoPisCofinsCfop {
    Q_OBJECT
public:
    // Edits the rows of `variacoes`, one of the classification editor's lists by CFOP.
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica(TDetailForm* owner, db::TDataSource* variacoes);
};
