#pragma once
// A ready search dialog over a statement the caller prepares with a text bind parameter
// "WordSearch": the dialog fills it with an upper-case LIKE pattern from the typed text and hands
// back the whole chosen row.
#include "search/LookupLayout.h"
#include "ui/forms/OnDemandForm.h"
#include "ui/forms/TForm.h"

#include <QVariant>
#include <QVector>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
namespace db {
class TDataSource;
class TQuery;
}  // namespace db
namespace ui {
class TDBGrid;
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TToolBarPanel;
class TsiLang;
struct TColumn;
}  // namespace ui

class TF_PesquisaGlobal : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QObject* owner, ui::TBuild when = ui::TBuild::Now);

    db::TQuery* Query;
    db::TDataSource* DataSource1;
    ui::TToolBarPanel* Panel_ToolBar;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Pesquisa;
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* Word_Search;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    ui::TDBGrid* DBGrid1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Pesquisar1;
    ui::TMenuItem* OK1;
    ui::TMenuItem* Cancela1;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Pesquisar2;
    ui::TsiLang* siLang = nullptr;

    // Set by the caller before Open: the 1-based column whose value Open returns, and whether
    // the statement takes the search parameter (the search panel is shown).
    int ResultField = 1;
    bool WordSearch = false;
    // Every value of the row last accepted, in field order.
    QVector<QVariant> Results;

    // Shows the list of Query; returns the accepted row's value of column ResultField, or Null.
    QVariant Open();
    // Value i (from 1) of the row last accepted; Null outside 1 to the number of values.
    QVariant GetResults(int i) const;

    void B_PesquisaClick(QObject* Sender);
    void DBGrid1TitleClick(const ui::TColumn& Column);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void FormShow(QObject* Sender);
    void setSearchParameter();
    void translate();

    LookupLayout layout_{this};
};

extern ui::OnDemandForm<TF_PesquisaGlobal> F_PesquisaGlobal;
