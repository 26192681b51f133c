#pragma once
// The filter builder of the list screens: the user composes a criterion (free SQL, with buttons
// that append well-formed pieces) and an ordering; OK turns them into a new statement for the
// list's query, proved once against the database with a condition that returns no rows. The same
// call builds the statement without showing anything (hidden mode).
#include "db/TField.h"
#include "forms/ListQuery.h"
#include "ui/forms/TForm.h"

#include <QVariant>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
namespace db {
class TQuery;
}
namespace ui {
class TSpeedButton;
class TToolBarPanel;
class TsiLang;
}  // namespace ui

class TF_FiltroGlobal : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QObject* owner);

    // A bind parameter of the list's query: it travels to the proof and back to the caller.
    struct ParameterValue {
        QVariant value;
        QString name;
        db::TFieldType dataType;
    };

    // Set by the caller before Filtro.
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    // Filled by Filtro.
    int ParametersCount = 0;
    std::vector<ParameterValue> ParametersValues;
    QString ResultCommand;
    // What ResultCommand was rendered from: the statement, the filter, the ordering and the parameters.
    StatementBuilder::ListQuery ResultQuery;
    QString StrWhere;
    db::TQuery* MTable = nullptr;

    ui::TToolBarPanel* Panel_ToolBar;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLabel* Label1;
    QListWidget* ListFieldWhere;
    QLabel* Label2;
    ui::TSpeedButton* SpeedButton1;
    ui::TSpeedButton* SpeedButton2;
    QPlainTextEdit* MemoWhere;
    QGroupBox* GroupBox1;
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton6;
    ui::TSpeedButton* SpeedButton14;
    ui::TSpeedButton* SpeedButton16;
    ui::TSpeedButton* SpeedButton13;
    ui::TSpeedButton* SpeedButton15;
    ui::TSpeedButton* SpeedButton7;
    ui::TSpeedButton* SpeedButton11;
    ui::TSpeedButton* SpeedButton10;
    ui::TSpeedButton* SpeedButton9;
    ui::TSpeedButton* SpeedButton8;
    ui::TSpeedButton* SpeedButton4;
    ui::TSpeedButton* SpeedButton5;
    ui::TSpeedButton* SpeedButton12;
    QLabel* Label3;
    QListWidget* ListFieldOrder;
    QLabel* Label4;
    QListWidget* ListFieldOrderSelect;
    ui::TSpeedButton* B_adiciona;
    ui::TSpeedButton* B_Remove;
    QCheckBox* ckDesc;
    db::TQuery* Query1;
    ui::TsiLang* siLang_F_FiltroGlobal = nullptr;

    // Shows the dialog (or, Oculto, runs OK at once) and returns the new statement; on cancel the
    // query's statement as it is.
    QString Filtro(db::TQuery* MainTable, bool Oculto);

    // The ordering as comma text ("CODIGO,\"NOME desc\""), as the caller keeps it.
    QString OrdemCommaText() const;
    // Puts the ordering of an earlier use back from its comma text.
    void SetOrdemCommaText(const QString& commaText);

    // One comparison piece for the selected field: " \"F\" op operand"; empty when nothing was
    // typed or no field is selected (then with a message).
    QString Expressao(const QString& titulo, const QString& operador);
    // One LIKE piece: 1 starts with, 2 contains, 3 ends with. Raises when no field is selected.
    QString ExpressaoLike(int opcao);
    // The typed value as an operand for the selected field's type; an invalid date is told to the
    // user and ends the action silently.
    QString FormataValor(const QString& valor);
    QString AjustaOrdem(const QString& text) const;

    void B_OKClick(QObject* Sender);

private:
    void appendPiece(const QString& piece);
    void SpeedButton12Click();
    void B_adicionaClick();
    void B_RemoveClick();
    // The selected field's name, or empty.
    QString selectedField() const;
    // Refuses a criterion that would not stay one condition, with the reason.
    void checkCriterion(const QString& criterion);
};
