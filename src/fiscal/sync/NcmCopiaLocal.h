#pragma once
// The local NCM copy (kelba_fis.ncm_ws) as the synchronisation and the import merge into it: the
// whole copy read once, rows found by code in a hash, each object written to the database at once.
// An existing code keeps its formatted code and description; validity, PIS/COFINS data and the
// moment of the last update follow the object.
#include "NcmObjeto.h"
#include "db/Statement.h"

#include <QHash>

#include <array>
#include <optional>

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
    // What the merge compares and writes of an object: validity, PIS/COFINS data, last update.
    using Valores = std::array<QVariant, 6>;

    Resultado GravaNova(const NcmObjeto& objeto, const Valores& valores);

    db::TQuery& consulta_;
    QHash<QString, int> linhaDoNcm_;   // code read with the copy -> record number
    // Codes this merge added, with what it wrote: their rows are not in the query read at the start.
    QHash<QString, Valores> novos_;
    // New rows go in through one prepared statement, its parameters bound again for each row
    // (the common case: a first import adds every code).
    db::Statement inclusao_;
    std::optional<db::Statement> alteracaoDeNovo_;   // prepared when a code comes twice
    // The copy's fields, looked up by name once rather than for every object written.
    db::TField& ncm_;
    db::TField& inicioVigencia_;
    db::TField& fimVigencia_;
    db::TField& codigoSituacaoPcFisica_;
    db::TField& aliquotaPisFisica_;
    db::TField& aliquotaCofinsFisica_;
    db::TField& dataUltimaAtualizacao_;
};
