/*
 * Keeps a record count in step with the grid's item model and shows it beside a filter mark. A
 * model reset drops the count and queues a new one for when control returns to the event loop;
 * rows inserted or removed later adjust the number without asking the database again. While the
 * count is unknown its label is blank and row signals change nothing. Both labels are rewritten
 * together by showTexts from records_ and filtered_.
 */
#include "forms/ListStatusLine.h"

#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "ui/forms/TApplication.h"
#include "ui/grid/RecordCount.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace {

// Null when any link is missing. grid_ turns null once the grid is destroyed, so callers need only
// this one test.
db::TQuery* dataSetOf(const ui::TDBGrid* grid)
{
    return grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
}

}  // namespace

ListStatusLine::ListStatusLine(QWidget* parent, ui::TDBGrid* grid) : QFrame(parent), grid_(grid)
{
    setObjectName(QStringLiteral("StatusLine"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    Contagem = new QLabel(this);
    Contagem->setObjectName(QStringLiteral("Contagem"));
    MarcaFiltro = new QLabel(this);
    MarcaFiltro->setObjectName(QStringLiteral("MarcaFiltro"));
    MarcaFiltro->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    MarcaFiltro->hide();
    layout->addWidget(Contagem);
    layout->addStretch(1);
    layout->addWidget(MarcaFiltro);

    // The grid's table follows the dataset: a new result, records read, inserted or deleted.
    QAbstractItemModel* rows = grid->model();
    // These connections hold for the model the grid has now; one set on the grid later would not
    // be followed.
    connect(rows, &QAbstractItemModel::modelReset, this, &ListStatusLine::recount);
    // Both ends are included: rows 5 to 7 are 3 rows.
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) { inserted(last - first + 1); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) { removed(last - first + 1); });
    connect(grid, &QObject::destroyed, this, &QWidget::hide);
    if (DataModule_Library)
        connect(DataModule_Library->siLangDispatcher_Main, &ui::TsiLangDispatcher::languageChanged, this, &ListStatusLine::showTexts);
    // The list may be open already, with no reset to come.
    recount();
}

void ListStatusLine::SetFiltered(bool filtered)
{
    filtered_ = filtered;
    showTexts();
}

void ListStatusLine::recount()
{
    // Blanked at once, so that the old result's number never stands under the new rows.
    records_.reset();
    showTexts();
    // Counted once the list has been drawn: its first picture never waits for the database to count.
    if (counting_) return;
    // Several resets before the timer fires lead to one count. The flag falls before counting
    // starts, so a reset that arrives meanwhile queues another.
    counting_ = true;
    QTimer::singleShot(0, this, [this] {
        counting_ = false;
        // Looked up when the timer fires, not when it was set: the grid may have gone or the query
        // closed since.
        db::TQuery* q = dataSetOf(grid_);
        if (q && q->Active()) ui::Dispatch([&] { records_ = ui::CountRecords(*q); });
        showTexts();
    });
}

// With 500 counted and 100 loaded, reading 50 more leaves 500, while a new record makes 501. Once
// everything is loaded the dataset's own count replaces the running one.
void ListStatusLine::inserted(int count)
{
    db::TQuery* q = dataSetOf(grid_);
    if (!q || !records_) return;
    // Rows read on were already counted; a record being inserted was not.
    if (q->AllFetched())
        records_ = q->LoadedCount();
    else if (q->State() == db::TDataSetState::Insert)
        *records_ += count;
    showTexts();
}

void ListStatusLine::removed(int count)
{
    db::TQuery* q = dataSetOf(grid_);
    if (!q || !records_) return;
    // Before all rows are loaded, LoadedCount would be too low, so the rows removed are taken off
    // the database's number: 500 less 1 is 499.
    records_ = q->AllFetched() ? q->LoadedCount() : *records_ - count;
    showTexts();
}

void ListStatusLine::showTexts()
{
    // The locale sets the digit grouping: 12345 shows as "12.345" in Portuguese and "12,345" in
    // English.
    const QLocale locale(Traduzido(QStringLiteral("pt_BR"), QStringLiteral("es_ES"), QStringLiteral("en_US")));
    if (!records_) {
        Contagem->clear();
    } else {
        const QString number = locale.toString(*records_);
        // Only exactly 1 takes the singular; zero reads "0 registros".
        Contagem->setText(*records_ == 1 ? Traduzido(QStringLiteral("1 registro"), QStringLiteral("1 registro"), QStringLiteral("1 record"))
                                         : Traduzido(QStringLiteral("%1 registros"), QStringLiteral("%1 registros"), QStringLiteral("%1 records"))
                                               .arg(number));
    }
    MarcaFiltro->setText(Traduzido(QStringLiteral("Filtro ativo"), QStringLiteral("Filtro activo"), QStringLiteral("Filter on")));
    MarcaFiltro->setVisible(filtered_);
    // Placed at once: a picture taken before the next event loop shows the whole text.
    layout()->activate();
}
