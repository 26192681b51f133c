#pragma once
// The listing on the second report base: every column of a data grid or of the grid suite's table
// view, hidden ones too; the visible columns of a banded view.
#include "U_Relatorio_Default5.h"

namespace ui {
class TDBGrid;
class TcxGridDBTableView;
class TcxGridDBBandedTableView;
}  // namespace ui

class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject* owner, const QString& name = QStringLiteral("F_Listagem5"));

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    // Numbers on the right.
    void CriaRelatorio(ui::TDBGrid* Grid);
    // Numbers, texts and dates on the right.
    void CriaRelatorio(ui::TcxGridDBTableView* cxGridTV);
    void CriaRelatorio(ui::TcxGridDBBandedTableView* cxGridBDTV);

private:
    enum class Colunas { Todas, Visiveis };
    void adicionaColunas(ui::TDBGrid* Grid, Colunas Quais, bool TextosADireita);
};
