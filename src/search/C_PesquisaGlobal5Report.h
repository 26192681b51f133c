#pragma once
// The pick-list that returns several rows: as the tools' search dialog, plus rows ticked in a
// column SEL that the caller's statement delivers first (the ticks stay in the dialog's own cache),
// a filter on an active-flag column with inactive rows painted red, and the chosen values returned
// as texts. One instance lives from library start to library end; the caller fills
// parametrosPesquisa before every Open.
#include "search/PesquisaDialog.h"
#include "ui/forms/OnDemandForm.h"

#include <optional>

class QCheckBox;
namespace db {
class TUpdateSQL;
}
namespace ui {
class TcxGridDBTableView;
}

// The parameters of one use of the dialog; what Open leaves behind is this record as constructed.
struct TParametrosPesquisa {
    QString Sql;
    // The returned column: from 1 in single selection; in multiple selection from 0, SEL being 0.
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;   // "Contendo"
    // The active-flag column (1 active, 0 inactive); empty for none.
    QString nomeCampoAtivo;
    // Carried for the callers; the search panel is always shown.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public PesquisaDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QObject* owner, ui::TBuild when = ui::TBuild::Now);

    TParametrosPesquisa parametrosPesquisa;
    // 1 while the search panel is shown.
    int Tag = 0;

    db::TUpdateSQL* UPD_Query;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;   // the list: the tick column, nine data columns, the flag
    ui::TSpeedButton* B_Localiza;
    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QFrame* pnlMultiplasSelecao;
    ui::TSpeedButton* b_SelecionarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;

    // Shows the dialog for the parameters and returns the chosen values, one per chosen row in
    // the list's order; nothing when the user cancelled or the dialog failed. The parameters are
    // reset either way.
    std::optional<QStringList> Open();

    void B_LocalizaClick(QObject* Sender);

    // Grid columns: the tick column, the nine data columns, the hidden flag column.
    static constexpr int kColumns = 11;
    static constexpr int kDataColumns = 9;
    static constexpr int kFlagColumn = 10;

private:
    void buildControls();
    void PreparaConsulta();
    void FormShow(QObject* Sender);
    // Shows the first `shown` data columns.
    void bindColumns(int shown);
    // Data columns sized to what they hold, or sharing the grid's width when they are few; a
    // column the user sized keeps his width.
    void sizeColumns();
    // Sets SEL of each row, walking the list from its first row, and returns to the row current before.
    void marca(const std::function<int(int)>& novo);
    void setSel(int value);
    // The text of field `result` of each ticked row, in the list's order (of its only row, ticked
    // or not), read from the list's own cache without moving along it.
    QStringList marcados(int result);
    void titleClick(const ui::TColumn& Column);
    // The row is shown as inactive: the flag filter is on and its column does not read "1".
    bool inativo(int row) const;
    void translate();

    bool multipla_ = false;
    bool ajustaConteudo_ = false;
    QString campoOrdem_;   // the column the titles chose to order by, kept by the searches of one use

    friend class MarcaDelegate;
};

extern ui::OnDemandForm<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
