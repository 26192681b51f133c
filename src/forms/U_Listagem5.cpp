/*
 * Prints a grid as a listing on another report base, with the dataset and column helpers of
 * U_Listagem. The public overloads differ in two choices they pass to adicionaColunas: whether
 * hidden columns print, and whether texts and dates go to the right. The overload is chosen by the
 * pointer's declared type, so a table view passed as a TDBGrid pointer follows the plain grid's
 * rules.
 */
#include "U_Listagem5.h"

#include "U_Listagem.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "ui/grid/TcxGridDBTableView.h"

TF_Listagem5::TF_Listagem5(QObject* owner, const QString& name) : TF_Relatorio_Default5(owner, name)
{
    QRBand2->Height = 66;
    QRLabel1->Top = 40;
    QRImage1->Height = 61;
    QRShape2->Enabled = false;
    // Positions for a portrait page. If a column turns the page, this label moves from 393 to 721
    // and the date beside it from 451 to 779.
    QRLabel5->Left = 393;
    QRSysData1->Left = 451;
    ShapeRodape->Enabled = false;

    ColumnHeaderBand1 = AddBand(report::BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 20;
    ColumnHeaderBand1->Color = Qt::lightGray;   // silver
    DetailBand1 = AddBand(report::BandType::Detail, QStringLiteral("DetailBand1"));
    DetailBand1->Height = 17;
}

void TF_Listagem5::CriaRelatorio(ui::TDBGrid* Grid) { adicionaColunas(Grid, Colunas::Todas, false); }

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBTableView* cxGridTV) { adicionaColunas(cxGridTV, Colunas::Todas, true); }

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBBandedTableView* cxGridBDTV) { adicionaColunas(cxGridBDTV, Colunas::Visiveis, true); }

void TF_Listagem5::adicionaColunas(ui::TDBGrid* Grid, Colunas Quais, bool TextosADireita)
{
    db::TQuery* lista = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    // Leaves both new bands without columns.
    if (!lista) return;
    DataSet = LeituraDaListagem(*this, *lista);
    const auto& columns = Grid->Columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        if (Quais == Colunas::Visiveis && Grid->isColumnHidden(i)) continue;
        const ui::TColumn& column = columns[size_t(i)];
        const db::TField* field = lista->FindField(column.FieldName);
        // A column without a field gets Unknown and so prints on the left, whichever overload was
        // called.
        const db::TFieldType type = field ? field->DataType() : db::TFieldType::Unknown;
        // An alignment set on the column itself is not consulted here, unlike in TF_Listagem. A
        // String column prints left from a plain grid and right from a view.
        const bool right = type == db::TFieldType::Float || type == db::TFieldType::Integer ||
                           (TextosADireita && (type == db::TFieldType::String || type == db::TFieldType::DateTime));
        const Qt::Alignment alignment = right ? Qt::AlignRight : Qt::AlignLeft;
        // A hidden column has no width on the screen: it prints at the width it was given.
        const int width = Grid->isColumnHidden(i) ? column.Width : Grid->columnWidth(i);
        // The alignment is given twice, for the title and for the values, so a title always sits
        // over its numbers.
        AdicionaColunaListagem(*this, ColumnHeaderBand1, DetailBand1, DataSet,
                               {Grid->model()->headerData(i, Qt::Horizontal).toString(), column.FieldName, width, alignment, alignment},
                               {QRLabel5, QRSysData1, QRLabel6, QRSysData2});
    }
}
