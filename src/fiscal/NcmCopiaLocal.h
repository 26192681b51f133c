#pragma once
// The local NCM copy (kelba_fis.ncm_ws) as the synchronisation and the import merge into it: the
// whole copy read once, rows found by code in a hash, each object written to the database at once.
// An existing code keeps its formatted code and description; validity, PIS/COFINS data and the
// moment of the last update follow the object.
#include "NcmObjeto.h"

#include <QHash>

namespace db { class TField; class TQuery; class TUpdateSQL; }

class NcmCopiaLocal {
public:
    enum class Resultado { Incluido, Alterado, Inalterado };

    // The statements of the copy's query and of its update object.
    static void Prepara(db::TQuery& consulta, db::TUpdateSQL& atualizacao);

    // Closes and reopens `consulta` (prepared as above) over the whole copy and indexes it by code.
    explicit NcmCopiaLocal(db::TQuery& consulta);

    // Writes the object as its row (inserted or updated); a row already equal to it is left alone.
    Resultado Grava(const NcmObjeto& objeto);

private:
    db::TQuery& consulta_;
    QHash<QString, int> linhaDoNcm_;   // code -> record number
    // The copy's fields, looked up by name once rather than for every object written.
    db::TField& ncm_;
    db::TField& ncmFormatado_;
    db::TField& descricao_;
    db::TField& inicioVigencia_;
    db::TField& fimVigencia_;
    db::TField& codigoSituacaoPcFisica_;
    db::TField& aliquotaPisFisica_;
    db::TField& aliquotaCofinsFisica_;
    db::TField& dataUltimaAtualizacao_;
};
