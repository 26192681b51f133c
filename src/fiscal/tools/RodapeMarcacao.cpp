/*
 * Builds the progress bar and marking buttons, and runs the pass that marks a whole list. A button
 * only hands its letter to the function given to the constructor; MarcaTodas does the work on the
 * query and drives the bar. Inicia must come before Avanca, since it starts the timer that Avanca
 * reads.
 */
#include "fiscal/tools/RodapeMarcacao.h"

#include "db/ControlsDisabled.h"
#include "db/TQuery.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TSpeedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// How often a long run lets the window repaint.
constexpr int kRepinturaMs = 50;

}  // namespace

RodapeMarcacao::RodapeMarcacao(QWidget* parent, const std::function<void(const QString&)>& marca) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlRodape"));
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(14);
    coluna->addWidget(ProgressBar1);

    auto* botoes = new QHBoxLayout;
    const auto marcador = [&](const QString& name, const QString& hint, const QString& modo) {
        auto* button = new ui::TSpeedButton(this, name, QString(), hint);
        button->setFixedSize(28, 26);
        // The function is copied into each handler, because the constructor's reference may be
        // gone by the time of a click.
        button->OnClick = [marca, modo](QObject*) { marca(modo); };
        botoes->addWidget(button);
        return button;
    };
    b_SelecionarTodosEtqOV = marcador(QStringLiteral("b_SelecionarTodosEtqOV"), QStringLiteral("Marcar todas"), QStringLiteral("M"));
    b_DesmarcarTodosEtqOv = marcador(QStringLiteral("b_DesmarcarTodosEtqOv"), QStringLiteral("Desmarcar todas"), QStringLiteral("D"));
    b_InverterSelecaoEtqOV = marcador(QStringLiteral("b_InverterSelecaoEtqOV"), QStringLiteral("Inverter"), QStringLiteral("I"));

    pnlAguarde = new QFrame(this);
    pnlAguarde->setObjectName(QStringLiteral("pnlAguarde"));
    auto* aguarde = new QHBoxLayout(pnlAguarde);
    aguarde->setContentsMargins(0, 0, 0, 0);
    lblAguarde = new QLabel(QStringLiteral("Aguarde!! "), pnlAguarde);
    lblAguarde->setObjectName(QStringLiteral("lblAguarde"));
    lblAguarde->setAlignment(Qt::AlignCenter);
    lblAguarde->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    aguarde->addWidget(lblAguarde);
    pnlAguarde->setVisible(false);
    // Hidden, it leaves the free room of the row empty; shown, it takes all of it.
    botoes->addWidget(pnlAguarde, 1);
    botoes->addStretch(0);
    coluna->addLayout(botoes);
    Zera();
}

// The upper end is at least 1, so a run of 0 steps gives an empty bar and not a busy one.
void RodapeMarcacao::Inicia(int total)
{
    ProgressBar1->setRange(0, std::max(1, total));
    ProgressBar1->setValue(0);
    repintura_.start();
}

// The value moves at every step, but pending events are handled at most once per kRepinturaMs.
// They may include the user's clicks, so a caller has to lock its commands first.
void RodapeMarcacao::Avanca(int feitos)
{
    ProgressBar1->setValue(feitos);
    if (repintura_.elapsed() < kRepinturaMs) return;
    ui::Application().ProcessMessages();
    repintura_.restart();
}

void RodapeMarcacao::Zera()
{
    // An empty range would make the bar a busy indicator.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
}

void RodapeMarcacao::MostraAguarde(bool mostra) { pnlAguarde->setVisible(mostra); }

void MarcaTodas(db::TQuery& q, const QString& campo, const QString& modo, RodapeMarcacao& rodape, const std::function<void(bool)>& trava)
{
    if (!q.Active() || q.IsEmpty()) return;
    const db::ControlsDisabled quieto(q);
    q.First();
    rodape.Inicia(q.RecordCount());
    rodape.MostraAguarde(true);
    trava(true);
    // Shared by the normal end and the failure, so the window is unlocked and the bar emptied
    // either way.
    const auto fim = [&] {
        trava(false);
        rodape.Zera();
        rodape.MostraAguarde(false);
        if (q.Active()) q.First();
    };
    try {
        db::TField& marca = q.FieldByName(campo);
        for (int feitos = 1; !q.Eof(); ++feitos) {
            const int atual = marca.AsInteger();
            // "M" gives 1 and "D" gives 0; any other letter inverts, where 0 becomes 1 and every
            // other value becomes 0.
            const int nova = modo == QLatin1String("M") ? 1 : modo == QLatin1String("D") ? 0 : (atual == 0 ? 1 : 0);
            // Rows that already hold the wanted value are not posted. A null mark is written
            // whatever it reads as, so the rows passed end up with 1 or 0.
            if (nova != atual || marca.IsNull()) {
                q.Edit();
                marca.SetAsInteger(nova);
                q.Post();
            }
            q.Next();
            rodape.Avanca(feitos);
        }
    } catch (...) {
        // The row caught half-way is dropped before fim moves to the first one; rows posted
        // earlier keep their new mark.
        if (q.State() == db::TDataSetState::Edit) q.Cancel();
        fim();
        throw;
    }
    fim();
}
