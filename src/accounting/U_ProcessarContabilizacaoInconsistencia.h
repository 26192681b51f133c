#pragma once
// The accounting inconsistencies the database recorded when its online accounting check refused an
// operation: listed in a grid with their count, and printed with each error text in full.
#include "forms/C_Form5.h"

#include "report/Report.h"

namespace db {
class TDataSource;
class TQuery;
}  // namespace db
namespace report {
class Label;
}
namespace ui {
class TcxGridDBTableView;
class TToolButton;
}  // namespace ui

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QObject* owner);

    db::TQuery* Q_Inconsistencia;
    db::TDataSource* DS_Inconsistencia;
    QWidget* cxGrid1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    ui::TToolButton* B_Imprime;
    ui::TsiLang* siLang_F_ProcessarContabilizacaoInconsistencia;

    report::Report* Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

protected:
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint();

private:
    void criaRelatorio();
};

// Lists what the database recorded, modally, on a screen of its own that goes when closed; false
// (nothing shown) when it recorded nothing.
bool MostraInconsistenciasContabeis();
