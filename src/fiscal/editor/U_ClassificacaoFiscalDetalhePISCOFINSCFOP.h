#pragma once
// The editor of one PIS/COFINS variation by CFOP for sales to legal entities ("Variações PIS/COFINS
// por CFOP da Classificação Fiscal"), over the classification editor's Q_CFOP_PIS_COFINS.
#include "fiscal/editor/VariacaoPisCofinsCfop.h"

class TF_ClassificacaoFiscalDetalhePISCOFINSCFOP : public TVariacaoPisCofinsCfop {
    Q_OBJECT
public:
    // Edits the rows of `variacoes`, one of the classification editor's lists by CFOP.
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(TDetailForm* owner, db::TDataSource* variacoes);
};
