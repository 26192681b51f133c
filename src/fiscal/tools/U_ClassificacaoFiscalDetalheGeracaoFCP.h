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
    explicit TF_ClassificacaoFiscalDetalheGeracaoFCP(QObject* owner);

    // The list reads the user's permissions onto the form before showing it.
    using TDetailForm::LePermissoes;

    QLabel* Label1;
    QLineEdit* dbeClassificacaoIni;
    ui::TSpeedButton* B_ClassificacaoIni;
    QLabel* lb_ClassificacaoIni;
    QLabel* Label2;
    QLineEdit* dbeClassificacaoFim;
    ui::TSpeedButton* B_ClassificacaoFim;
    QLabel* lb_ClassificacaoFim;
    QLabel* lblUF;
    QLineEdit* dbdtUF;
    ui::TSpeedButton* b_UF;
    QLabel* lb_NomeEstado;
    QLabel* lblAliquotaFCP;
    QLineEdit* dbeAliquotaFCP;
    QLabel* lblAliquotaICMS;
    QLineEdit* dbeAliquotaICMS;
    // How far the generation has gone through the range.
    QProgressBar* pbGeracao;
    ui::TsiLang* siLang_F_ClassificacaoFiscalDetalheGeracaoFCP;   // null without a data module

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
    // Leaving a rate edit whose text is no number (a lone ',' or '.') refuses it with a warning.
    void recusaTaxaIlegivel(QLineEdit* edit, const QLabel* label);
    void pesquisaClassificacao(QLineEdit* edit, QLabel* label);
    void descreveClassificacao(QLineEdit* edit, QLabel* label);
    // Inserts the rows and says how many; raises what the database refuses. The caller owns the
    // transaction.
    int gera(double inicial, double final, const QString& uf);
    void criaTraducao();
};
