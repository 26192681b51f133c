#pragma once
// The pieces the classification editors are made of (labels, bound edits, grids with their side
// buttons, lookup buttons) and the small steps their handlers share.
#include "ui/forms/Types.h"
#include "ui/grid/TColumn.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace db {
class TDataSource;
class TQuery;
}  // namespace db
namespace ui {
class TDBEdit;
class TDBRadioGroup;
class TDBGrid;
class TDBNumEdit;
class TDBText;
class TForm;
class TPopupMenu;
class TSpeedButton;
}  // namespace ui

namespace Detalhe {

// --- building the screen ------------------------------------------------------------------------
QWidget* Pagina(QTabWidget* pages, const QString& name, const QString& caption);
// A caption: one line that elides (full text as tooltip) rather than widen the window.
QLabel* Rotulo(QWidget* parent, const QString& name, const QString& caption);
ui::TDBEdit* Edicao(QWidget* parent, const QString& name, db::TDataSource* source, const QString& field);
ui::TDBText* TextoDoCampo(QWidget* parent, const QString& name, db::TDataSource* source, const QString& field);
// A description beside a code: bold navy, as wide as its place in the row whatever its text.
void Destaca(QWidget* text);
ui::TDBNumEdit* Numero(QWidget* parent, const QString& name, db::TDataSource* source, const QString& field, int decimals);
ui::TDBGrid* Grade(QWidget* parent, const QString& name, db::TDataSource* source, const std::vector<ui::TColumn>& columns);
// A small flat button beside a code edit that opens its search.
ui::TSpeedButton* BotaoPesquisa(QWidget* parent, const QString& name);
// A button right of a grid: glyph and hint.
ui::TSpeedButton* BotaoLateral(QWidget* parent, const QString& name, const QString& hint);
// Lays out a group: the grid, and its buttons in a column on the right.
void ComBotoes(QGroupBox* group, ui::TDBGrid* grid, std::initializer_list<ui::TSpeedButton*> buttons);
// Widgets side by side; with `stretch` the row ends in free space, which a description at its end
// takes.
QBoxLayout* Linha(std::initializer_list<QWidget*> widgets, bool stretch = false);
// A menu of "&Adiciona" (Ins), "&Modifica" (Alt+Enter) and "&Exclui" (Ctrl+Del) acting on three buttons.
ui::TPopupMenu* MenuDeBotoes(ui::TForm* form, const QString& name, std::initializer_list<ui::TSpeedButton*> buttons,
                             const QStringList& itemNames = {});
// A menu item's action: clicks the button, only when it is enabled.
ui::TNotifyEvent ClicaSeHabilitado(ui::TSpeedButton* button);
// A key handler of a code edit: F3 clicks its search button.
ui::TKeyEvent TeclaF3(ui::TSpeedButton* button);
// Enables an edit with the window's colour or disables it with the menu's.
void Habilita(QWidget* edit, bool enabled);
// A control the focus may go to now.
bool PodeFocar(const QWidget* control);

// --- steps of the handlers ----------------------------------------------------------------------
// Writes a field of the source's record when it is being edited and the value differs; a record
// only shown is left as it is.
void Escreve(db::TDataSource* source, const QString& field, const QVariant& value);
// A number as the screens write it ("12", "1.5").
QString TextoDeNumero(double value);
// Keys a code edit takes: digits, the full stop, backspace and Enter.
bool SoNumeroEPonto(QChar key);
// Writes a change of a dependent row to the database at once: `change` edits the dataset, then its
// cached updates are applied and `onApplied` runs, in the connection's transaction (started when
// none is open) and committed. On failure the transaction is rolled back, the cached change
// discarded and the error raised again.
// The IPI situation in the code edit's field: its description and, when the situation fixes it,
// the taxation type (`campoTipo`) are written, the type group is locked, and the editor's
// `tributadoAliquotaZero` takes the situation's zero-rate flag; then the rate rule runs. An empty
// code ends the step silently; an unknown one says so, puts the focus back and ends it.
void SituacaoIpi(db::TDataSource* source, ui::TDBEdit* edit, ui::TDBRadioGroup* tipo, const QString& campoTipo,
                 std::initializer_list<QWidget*> aliquota, int& tributadoAliquotaZero);
// The IPI rate (the edit and its labels) is shown only for "Tributado" not taxed at zero rate
// (`tributadoAliquotaZero` 0, the editor's own flag), and set to 0 for "Isento", "Outros" or a
// zero-rate situation.
void RegraAliquotaIpi(db::TDataSource* source, ui::TDBRadioGroup* tipo, std::initializer_list<QWidget*> aliquota, int tributadoAliquotaZero);
void GravaNaHora(db::TQuery* dataset, const std::function<void()>& change, const std::function<void()>& onApplied);

}  // namespace Detalhe
