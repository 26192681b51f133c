#pragma once
// What the two column-search dialogs share: the caller's statement wrapped as an inline view, a
// search on any of its columns that replaces only the WHERE part, ordering by a title click that
// replaces only the ORDER BY part, and the row the user accepts. The dialogs differ in their
// operator lists, captions, which keys act where, and what follows a search.
#include "search/LookupLayout.h"
#include "search/pgStyle.h"
#include "ui/forms/TForm.h"

#include <QStringList>
#include <QVariant>

#include <vector>

class ListStatusLine;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QFrame;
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

class PesquisaDialog : public ui::TForm {
    Q_OBJECT
public:
    // The operators of ComboBox2 in their order, as the search understands them; what the user
    // reads is their translation.
    struct Operator {
        QString code;
        QStringList shown;   // Portuguese, Spanish, English
    };
    // Texts below come Portuguese, Spanish, English.
    struct Variant {
        QString name;
        std::vector<Operator> operators;
        QString searchButton;
        QStringList searchCaption, searchHint, pesquisar1Caption, localizar1Caption;
    };
    // A value the caller's statement takes as a bound parameter (:nome), never pasted into its text.
    struct Parametro {
        QString nome;
        QVariant valor;
    };
    using Parametros = std::vector<Parametro>;

    db::TQuery* Query;
    db::TDataSource* DataSource1;
    ui::TToolBarPanel* Panel_ToolBar;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::TDBGrid* DBGrid1;
    // Under the grid: the number of rows and the mark of a search in force.
    ListStatusLine* StatusLine;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Pesquisar1;
    ui::TMenuItem* OK1;
    ui::TMenuItem* Cancela1;
    ui::TPopupMenu* PopupMenu2;
    ui::TMenuItem* Localizar1;
    ui::TsiLang* siLang = nullptr;

    QString Predicado(const QString& operador, const QString& valor) const;

protected:
    PesquisaDialog(QObject* owner, const Variant& variant, ui::TBuild when);

    // Builds the statement from `lines` with its parameters, opens it, shows the dialog and returns
    // the accepted row's value of column ResultField, or Null. The parameters stay bound through
    // every search and ordering of this use.
    QVariant OpenLines(const QStringList& lines, const Parametros& params, int ResultField, int DefaultField, int DefaultOperator,
                       pgStyle Style);
    // Replaces the filter by the one the panel describes and opens the list again.
    void Search();
    void DBGrid1TitleClick(const ui::TColumn& Column);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    // Opens Query on its statement; every opening of the list goes through here.
    virtual void OpenQuery();
    // After the panel was filled for a style.
    virtual void StyleApplied(pgStyle) {}
    // After a search opened the list.
    virtual void Searched() {}
    // Once the grid holds the columns of this use: the size and columns the user kept for them.
    void RestoreLayout() { layout_.Restore(DBGrid1); }
    void hideEvent(QHideEvent* event) override;

    ui::TSpeedButton* SearchButton;

private:
    void buildControls(const Variant& variant);
    // The translator follows the library's language dispatcher, which is made after the dialogs:
    // it is bound at the first opening that finds it.
    void translate();

    Variant variant_;
    LookupLayout layout_{this};
};
