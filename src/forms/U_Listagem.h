#pragma once
// The printed listing of a data grid: its columns side by side under their titles, one line per
// record. Columns that do not fit a portrait page turn the page to landscape; a column that does not
// fit even then is left out.
#include "U_Relatorio_Default.h"

#include <array>

namespace db {
class TQuery;
}
namespace ui {
class TDBGrid;
}

class TF_Listagem : public TF_Relatorio_Default {
    Q_OBJECT
public:
    explicit TF_Listagem(QObject* owner, const QString& name = QStringLiteral("F_Listagem"));

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    // Lists the grid's dataset by its visible columns; a grid without a dataset leaves the listing
    // with its header and footer only.
    void CriaRelatorio(ui::TDBGrid* Grid);
};

// One column of a grid as a listing prints it.
struct ColunaListagem {
    QString Titulo;
    QString Campo;
    int Largura = 0;
    Qt::Alignment AlinhamentoTitulo;
    Qt::Alignment Alinhamento;
};

// The dataset a listing of `lista` prints from: a reading of the same statement, forward only and
// owned by the report, so that printing a long list holds one page of its rows at a time. A list
// that is closed, or holds changes not written yet, is printed from itself: only it shows them.
db::TQuery* LeituraDaListagem(report::Report& Relatorio, db::TQuery& lista);

// Adds the column's title to the column header and its field to the detail, to the right of what
// they hold. When it passes the right edge of a portrait page the report turns landscape and the
// footer items move right by the width gained; when it passes even a landscape page it is removed.
void AdicionaColunaListagem(report::Report& Relatorio, report::Band* Titulos, report::Band* Detalhe, db::TQuery* DataSet,
                            const ColunaListagem& Coluna, const std::array<report::Printable*, 4>& ItensRodape);
