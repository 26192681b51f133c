#pragma once
// The bottom of the CEST correction and NCM update windows: a progress bar over the buttons that
// mark, unmark and invert every row of the list, with the waiting notice beside them; and the
// marking itself.
#include <QElapsedTimer>
#include <QFrame>

#include <functional>

class QLabel;
class QProgressBar;

namespace db {
class TQuery;
}  // namespace db
namespace ui {
class TSpeedButton;
}

class RodapeMarcacao : public QFrame {
    Q_OBJECT
public:
    // `marca` runs with "M" (mark), "D" (unmark) or "I" (invert) for the button clicked.
    RodapeMarcacao(QWidget* parent, const std::function<void(const QString& modo)>& marca);

    QProgressBar* ProgressBar1;
    ui::TSpeedButton* b_SelecionarTodosEtqOV;
    ui::TSpeedButton* b_DesmarcarTodosEtqOv;
    ui::TSpeedButton* b_InverterSelecaoEtqOV;
    QFrame* pnlAguarde;
    QLabel* lblAguarde;

    // A run of `total` steps starts; each step done advances the bar, and the window repaints now
    // and then so that the user can watch it.
    void Inicia(int total);
    void Avanca(int feitos);
    // The bar empty again.
    void Zera();
    void MostraAguarde(bool mostra);

private:
    QElapsedTimer repintura_;
};

// Sets the 1/0 mark `campo` of every row of `q` ("M" 1, "D" 0, "I" the other value), with the
// progress on `rodape`. The controls of `q` follow the rows only once the run is over: repainting
// them for each row would cost more than the marking itself. `trava` keeps the window from taking
// commands meanwhile.
void MarcaTodas(db::TQuery& q, const QString& campo, const QString& modo, RodapeMarcacao& rodape, const std::function<void(bool travada)>& trava);
