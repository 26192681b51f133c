#pragma once
// The listing on the second report base: every column of a data grid, hidden ones too, numbers on
// the right.
#include "U_Relatorio_Default5.h"

namespace ui {
class TDBGrid;
}

class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject* owner, const QString& name = QStringLiteral("F_Listagem5"));

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    void CriaRelatorio(ui::TDBGrid* Grid);
};
