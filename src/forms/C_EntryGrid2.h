#pragma once
// The base of every list screen: a toolbar and pop-up menu (new, change, delete, filter, print,
// exit), the user's permissions applied when shown, ordering by a click on a grid title, filtering
// through the filter builder, and the in-place refresh of one record.
#include "ui/forms/TForm.h"

class ListStatusLine;
namespace db {
class TQuery;
}
namespace ui {
class TDBGrid;
class TMenuItem;
class TPopupMenu;
class TToolBar;
class TToolBarPanel;
class TToolButton;
class TsiLang;
struct TColumn;
}  // namespace ui

class TF_EntryGrid2 : public ui::TForm {
    Q_OBJECT
public:
    TF_EntryGrid2(QObject* owner, const QString& name);
    ~TF_EntryGrid2() override;

    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    db::TQuery* MainTableFiltro = nullptr;
    ui::TDBGrid* Grid = nullptr;
    db::TQuery* MainTable = nullptr;

    ui::TToolBarPanel* Panel_ToolBar;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* B_Novo;
    ui::TToolButton* B_Altera;
    ui::TToolButton* B_Exclui;
    ui::TToolButton* ToolButton5;
    ui::TToolButton* B_Filtro;
    ui::TToolButton* B_Print;
    ui::TToolButton* ToolButton6;
    ui::TToolButton* B_Sair;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Altera1;
    ui::TMenuItem* Exclui1;
    ui::TMenuItem* Filtro1;
    ui::TMenuItem* Imprime1;
    ui::TMenuItem* Sair1;
    ui::TMenuItem* Permisses1;
    ui::TsiLang* siLang_F_EntryGrid2;

    // Under Grid, from the first show on: the number of records and the filter's mark.
    ListStatusLine* StatusLine = nullptr;

    void SetMaintableFiltro(db::TQuery* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Filters MainTableFiltro again, with the last criterion and ordering and this extra condition,
    // without showing the filter builder.
    void AplicaFiltro(const QString& Condicao);
    // Reloads the current record of MainTable from the database, found by its key column.
    void AtualizaValueFields(const QString& pChaveUnica);

    // Ordering by the clicked column, ascending then descending on each further click.
    void OnCliqueTitulo(ui::TDBGrid* Grid, const ui::TColumn& Column);

protected:
    void FormShow(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void B_SairClick(QObject* Sender);
    // The filter builder, starting from the last criterion and ordering; the list shows the
    // statement it returns, built on the statement the list had when shown.
    void B_FiltroClick(QObject* Sender);
    // Shows the listing of Grid, titled after the form, in the print preview; nothing without a grid.
    void B_PrintClick(QObject* Sender);
    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    // The rights the user holds on this screen, as read when it was shown; nothing can be changed there.
    void Permisses1Click(QObject* Sender);
    // The window's size and the grid's columns are kept for the session's user when the list closes.
    void hideEvent(QHideEvent* event) override;

    // The panel under the toolbar where a descendant puts its grid.
    QWidget* ClientArea() const { return clientArea_; }

private:
    // "&Altera", or "&Visualiza" when the user may not update, in the active language.
    void ShowAlteraCaption();
    void filtra(const QString& condicao, bool oculto);
    // The status line, the incremental search and the user's settings of Grid, once it is set.
    void prepareGrid();

    QWidget* clientArea_;
    QString usuario_;        // the session's user, read at show
    bool shown_ = false;     // the show step got as far as the user's settings
};

// Ordering by a clicked column for any grid over a query: always ascending.
void OrdenaPorColuna(ui::TDBGrid* Grid, const ui::TColumn& Column);
