/*
 * Turns a grid's visible columns into a printed table. The constructor rearranges the inherited
 * header and footer and adds a band for titles and one for records. CriaRelatorio then gets its
 * dataset from LeituraDaListagem and hands the columns, in the order of the grid's list, to
 * AdicionaColunaListagem. Those two are free functions that take the report as an argument, so
 * other listings can use them. The page orientation carries over between columns: once one has
 * turned the page, the next are measured against landscape.
 */
#include "U_Listagem.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "ui/grid/TDBGrid.h"

#include <QHeaderView>

namespace {
// The width a landscape A4 page gains over a portrait one, in the design's pixels.
constexpr int kGanhoPaisagem = 328;
}

TF_Listagem::TF_Listagem(QObject* owner, const QString& name) : TF_Relatorio_Default(owner, name)
{
    QRBand2->Height = 49;
    QRImage1->Height = 41;
    QRShape1->Enabled = false;
    QRShape2->Enabled = false;
    QRLabel5->Left = 435;
    QRSysData1->Left = 496;
    QRLabel6->Left = 624;
    QRSysData2->Left = 676;
    QRSysData2->Width = 42;
    QRSysData2->AutoSize = false;
    // The base class aligns the page number to the band. Here it goes by its Left, which
    // AdicionaColunaListagem shifts with the other footer items.
    QRSysData2->AlignToBand = false;

    ColumnHeaderBand1 = AddBand(report::BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"));
    ColumnHeaderBand1->Height = 18;
    ColumnHeaderBand1->Color = Qt::lightGray;   // silver
    DetailBand1 = AddBand(report::BandType::Detail, QStringLiteral("DetailBand1"));
    DetailBand1->Height = 14;
}

void TF_Listagem::CriaRelatorio(ui::TDBGrid* Grid)
{
    db::TQuery* lista = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!lista) return;
    DataSet = LeituraDaListagem(*this, *lista);
    const auto& columns = Grid->Columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const ui::TColumn& column = columns[size_t(i)];
        // Skipped columns still advance i, which must stay the grid's own index for headerData and
        // columnWidth.
        if (!column.Visible) continue;
        db::TField* field = lista->FindField(column.FieldName);
        // A column whose field is not found counts as text and goes left unless it has its own
        // alignment.
        const bool number = field && (field->DataType() == db::TFieldType::Float || field->DataType() == db::TFieldType::Integer);
        // A column without an alignment of its own shows numbers on the right, as the grid does.
        const Qt::Alignment alignment = column.Alignment ? column.Alignment : number ? Qt::AlignRight : Qt::AlignLeft;
        AdicionaColunaListagem(*this, ColumnHeaderBand1, DetailBand1, DataSet,
                               {Grid->model()->headerData(i, Qt::Horizontal).toString(), column.FieldName, Grid->columnWidth(i),
                                column.TitleAlignment, alignment},
                               {QRLabel5, QRSysData1, QRLabel6, QRSysData2});
    }
}

// The result is either lista itself or a new query that belongs to the report, so the caller must
// not delete it. A new query is returned without being opened.
db::TQuery* LeituraDaListagem(report::Report& Relatorio, db::TQuery& lista)
{
    // A state other than Browse means a record may be in the middle of an edit or insertion, which
    // a second reading would not show.
    if (!lista.Active() || lista.State() != db::TDataSetState::Browse || lista.UpdatesPending()) return &lista;
    auto* leitura = new db::TQuery(&Relatorio, QStringLiteral("Q_Listagem"));
    leitura->DatabaseName = lista.DatabaseName;
    leitura->ReadOnlyScope = lista.ReadOnlyScope;
    leitura->SQL().SetLines(lista.SQL().Lines());
    // Copied by position after the statement is set: the loop counts on the new query already
    // having as many parameters as lista.
    for (int i = 0; i < lista.Params().Count(); ++i) leitura->Params().Items(i) = lista.Params().Items(i);
    leitura->Unidirectional = true;
    return leitura;
}

void AdicionaColunaListagem(report::Report& Relatorio, report::Band* Titulos, report::Band* Detalhe, db::TQuery* DataSet,
                            const ColunaListagem& Coluna, const std::array<report::Printable*, 4>& ItensRodape)
{
    auto* label = Titulos->AddPrintable<report::Label>();
    label->AutoSize = false;
    label->Caption = Coluna.Titulo;
    label->Width = Coluna.Largura;
    label->Top = 2;
    label->Height = Titulos->Height - 2;
    label->Font = FonteRelatorio(8, true);
    // Only the horizontal part is kept; vertical flags from the grid are dropped.
    label->Alignment = Coluna.AlinhamentoTitulo & Qt::AlignHorizontal_Mask;
    label->Transparent = true;

    auto* text = Detalhe->AddPrintable<report::DataText>();
    text->AutoSize = false;
    text->DataSet = DataSet;
    text->DataField = Coluna.Campo;
    // The title got its place when it was added; the field copies it so that both stay in line.
    text->Left = label->Left;
    text->Width = label->Width;
    text->Top = 1;
    text->Height = Detalhe->Height - 1;
    text->Font = FonteRelatorio(8);
    text->Alignment = Coluna.Alinhamento & Qt::AlignHorizontal_Mask;

    // Testing for portrait makes the turn, and the footer's move, happen once per report: QRLabel5
    // of TF_Listagem goes from 435 to 763 and stays there. The page remains landscape even if this
    // column is then removed.
    if (text->Left + text->Width > Detalhe->Width() && Relatorio.Orientation == QPageLayout::Portrait) {
        Relatorio.Orientation = QPageLayout::Landscape;
        for (report::Printable* item : ItensRodape) item->Left += kGanhoPaisagem;
    }
    // The width is read again, since the turn may have made room. Title and field go together, or
    // one would print without the other.
    if (text->Left + text->Width > Detalhe->Width()) {
        Titulos->Remove(label);
        Detalhe->Remove(text);
    }
}
