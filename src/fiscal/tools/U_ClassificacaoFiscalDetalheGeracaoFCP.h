#pragma once
// The FCP generation ("Variações Fundo Combate Pobreza da Classificação Fiscal "): one FCP rate for
// a state given to every classification of a range of classification codes that has none for that
// state, in one transaction. The list's FCP button opens it; only a user who may insert runs it.
#include "forms/C_DetailGrid5.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace ui {
class TSpeedButton;
class TsiLang;
}  // namespace ui

class TF_ClassificacaoFiscalDetalheGeracaoFCP : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // `when`: see TBuild. The controls below are null until the form is built.
    explicit TF_ClassificacaoFiscalDetalheGeracaoFCP(QObject* owner, ui::TBuild when = ui::TBuild::Now);

    // The list reads the user's permissions onto the form before showing it.
    using TDetailForm::LePermissoes;

    QLabel* Label1 = nullptr;
    QLineEdit* dbeClassificacaoIni = nullptr;
    ui::TSpeedButton* B_ClassificacaoIni = nullptr;
    QLabel* lb_ClassificacaoIni = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* dbeClassificacaoFim = nullptr;
    ui::TSpeedButton* B_ClassificacaoFim = nullptr;
    QLabel* lb_ClassificacaoFim = nullptr;
    QLabel* lblUF = nullptr;
    QLineEdit* dbdtUF = nullptr;
    ui::TSpeedButton* b_UF = nullptr;
    QLabel* lb_NomeEstado = nullptr;
    QLabel* lblAliquotaFCP = nullptr;
    QLineEdit* dbeAliquotaFCP = nullptr;
    QLabel* lblAliquotaICMS = nullptr;
    QLineEdit* dbeAliquotaICMS = nullptr;
    // How far the generation has gone through the range.
    QProgressBar* pbGeracao = nullptr;
    ui::TsiLang* siLang_F_ClassificacaoFiscalDetalheGeracaoFCP = nullptr;   // null without a data module

    void FormShow(QObject* Sender);
    void b_UFClick(QObject* Sender);
    void dbdtUFExit(QObject* Sender);
    void B_ClassificacaoIniClick(QObject* Sender);
    void B_ClassificacaoFimClick(QObject* Sender);
    void dbeClassificacaoIniExit(QObject* Sender);
    void dbeClassificacaoFimExit(QObject* Sender);
    void B_GravaClick(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Leaving a rate edit whose text is no number (a lone ',' or '.') refuses it with a warning.
    void recusaTaxaIlegivel(QLineEdit* edit, const QLabel* label);
    void pesquisaClassificacao(QLineEdit* edit, QLabel* label);
    void descreveClassificacao(QLineEdit* edit, QLabel* label);
    // Inserts the rows and says how many; raises what the database refuses. The caller owns the
    // transaction.
    int gera(double inicial, double final, const QString& uf);
    void criaTraducao();
};
