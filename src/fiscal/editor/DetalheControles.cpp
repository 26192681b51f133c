/*
 * Builds the widgets of the classification editors and carries out the steps their event handlers
 * share. The builders create a widget under the given parent, name it and, for the data-aware
 * ones, bind it to a field of the source's record. The handlers' steps change that record through
 * Escreve, which leaves a record that is not being edited alone. SituacaoIpi looks a situation up,
 * writes what follows from it and ends in RegraAliquotaIpi, which can also be run by itself when
 * the taxation type changes.
 */
#include "fiscal/editor/DetalheControles.h"

#include "fiscal/rules/ValidaClassificacao.h"
#include "host/Traducao.h"
#include "ui/controls/TDBRadioGroup.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"

#include "db/TDataSource.h"
#include "db/TransactionGuard.h"
#include "db/TQuery.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/controls/TDBText.h"
#include "ui/forms/TForm.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/TDBGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Detalhe {

QWidget* Pagina(QTabWidget* pages, const QString& name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

QLabel* Rotulo(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new ui::ElidedLabel(parent, caption);
    label->setObjectName(name);
    return label;
}

ui::TDBEdit* Edicao(QWidget* parent, const QString& name, db::TDataSource* source, const QString& field)
{
    auto* edit = new ui::TDBEdit(parent, name);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

ui::TDBText* TextoDoCampo(QWidget* parent, const QString& name, db::TDataSource* source, const QString& field)
{
    auto* text = new ui::TDBText(parent, name);
    text->SetDataSource(source);
    text->SetDataField(field);
    return text;
}

void Destaca(QWidget* text)
{
    // With the Ignored policy the text's length no longer counts in the row's width. Linha also
    // looks for this policy to choose which widget takes the free space, so a description must
    // come through here before it goes to Linha.
    text->setSizePolicy(QSizePolicy::Ignored, text->sizePolicy().verticalPolicy());
    QFont font = text->font();
    font.setBold(true);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    text->setPalette(palette);
}

ui::TDBNumEdit* Numero(QWidget* parent, const QString& name, db::TDataSource* source, const QString& field, int decimals)
{
    auto* edit = new ui::TDBNumEdit(parent, name);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    edit->SetDecimals(decimals);
    edit->setMaximumWidth(110);
    return edit;
}

ui::TDBGrid* Grade(QWidget* parent, const QString& name, db::TDataSource* source, const std::vector<ui::TColumn>& columns)
{
    auto* grid = new ui::TDBGrid(parent, name);
    ui::AddExportAction(grid);
    grid->SetDataSource(source);
    grid->SetColumns(columns);
    grid->SetReadOnly(true);
    return grid;
}

ui::TSpeedButton* BotaoPesquisa(QWidget* parent, const QString& name)
{
    auto* button = new ui::TSpeedButton(parent, name);
    button->setFixedSize(23, 22);
    return button;
}

ui::TSpeedButton* BotaoLateral(QWidget* parent, const QString& name, const QString& hint)
{
    auto* button = new ui::TSpeedButton(parent, name, QString(), hint);
    button->setFixedSize(28, 28);
    return button;
}

void ComBotoes(QGroupBox* group, ui::TDBGrid* grid, std::initializer_list<ui::TSpeedButton*> buttons)
{
    // The layout installs itself on the group, which must not have one yet. The grid has the
    // stretch factor, so extra width goes to it and not to the buttons.
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(grid, 1);
    auto* column = new QVBoxLayout;
    for (ui::TSpeedButton* button : buttons) column->addWidget(button);
    // The stretch below the last button keeps the buttons together at the top of the column.
    column->addStretch(1);
    row->addLayout(column);
}

QBoxLayout* Linha(std::initializer_list<QWidget*> widgets, bool stretch)
{
    // The row is returned without a parent; the caller has to add it to a layout. With `stretch`
    // the list needs at least one widget, because its last one is read.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) row->addWidget(widget);
    if (!stretch) return row;
    // A description at the end takes the free space itself, or a spacer would leave it none.
    QWidget* last = *(widgets.end() - 1);
    if (last->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) row->setStretchFactor(last, 1);
    else row->addStretch(1);
    return row;
}

ui::TPopupMenu* MenuDeBotoes(ui::TForm* form, const QString& name, std::initializer_list<ui::TSpeedButton*> buttons,
                             const QStringList& itemNames)
{
    // Captions and keys are matched to the buttons by position, so the caller passes at most
    // three, in the order add, modify, delete.
    static const char* const captions[] = {"&Adiciona", "&Modifica", "&Exclui"};
    const QKeySequence keys[] = {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Delete)};
    auto* menu = new ui::TPopupMenu(form, name);
    int i = 0;
    for (ui::TSpeedButton* button : buttons) {
        // A button without a name in the list gets the menu's name and its position from 1: for a
        // menu "PM", the second item becomes "PM2".
        const QString itemName = i < itemNames.size() ? itemNames[i] : name + QString::number(i + 1);
        ui::TMenuItem* item = menu->Add(itemName, QString::fromUtf8(captions[i]), keys[i]);
        item->OnClick = ClicaSeHabilitado(button);
        ++i;
    }
    return menu;
}

ui::TNotifyEvent ClicaSeHabilitado(ui::TSpeedButton* button)
{
    // The button's state is read when the item is chosen, not when the menu is built, so a button
    // disabled later also blocks its menu item and shortcut. The pointer is captured, so the
    // button must outlive the handler.
    return [button](QObject*) {
        if (button->isEnabled()) button->Click();
    };
}

ui::TKeyEvent TeclaF3(ui::TSpeedButton* button)
{
    return [button](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_F3) return;
        // The key is cleared before the click and also when the button is disabled, so F3 counts
        // as handled either way.
        key = 0;
        if (button->isEnabled()) button->Click();
    };
}

void Habilita(QWidget* edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(240, 240, 240));
    edit->setPalette(palette);
}

bool PodeFocar(const QWidget* control) { return control->isVisible() && control->isEnabled(); }

void Escreve(db::TDataSource* source, const QString& field, const QVariant& value)
{
    db::TQuery* record = source->DataSet();
    if (!record || (record->State() != db::TDataSetState::Edit && record->State() != db::TDataSetState::Insert)) return;
    db::TField& target = record->FieldByName(field);
    // Two nulls count as equal and a null differs from any value, 0 included: writing 0.0 to a
    // null rate stores it, while writing it to a rate that is already 0 does nothing.
    const bool same = target.IsNull() ? (!value.isValid() || value.isNull()) : (value.isValid() && !value.isNull() && target.AsVariant() == value);
    if (!same) target.SetAsVariant(value);
}

// Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 gives "0.3". From 1e15
// on the text turns to exponent form.
QString TextoDeNumero(double value) { return QString::number(value, 'g', 15); }

bool SoNumeroEPonto(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('.') || key == QLatin1Char('\b') || key == QLatin1Char('\r');
}

void SituacaoIpi(db::TDataSource* source, ui::TDBEdit* edit, ui::TDBRadioGroup* tipo, const QString& campoTipo,
                 std::initializer_list<QWidget*> aliquota, int& tributadoAliquotaZero)
{
    // Abort does not return: the steps below rely on a code being present and on a situation
    // having been found.
    const QString codigo = source->DataSet()->FieldByName(QStringLiteral("CODIGO_SITUACAO_IPI")).AsString();
    if (codigo.isEmpty()) ui::Abort();

    const std::optional<Classificacao::SituacaoIpi> situacao = Classificacao::FatosDaSituacaoIpi(codigo);
    if (!situacao) {
        ui::MessageDlg(Traduzido(QStringLiteral("Situação Tributária não cadastrada!"), QStringLiteral("¡Situación Tributaria no registrada!"),
                                 QStringLiteral("Tax situation not registered!")),
                       ui::mtError, ui::mbOK);
        edit->setFocus();
        ui::Abort();
    }
    Escreve(source, QStringLiteral("DESCRICAO_SITUACAO_IPI"), situacao->descricao);
    // A situation that fixes the taxation type locks the group.
    tipo->setEnabled(!situacao->tipoTributacao);
    tributadoAliquotaZero = situacao->tributadoAliquotaZero;
    // A situation that leaves the type open gives 0, which is outside 1 to 3, so the type already
    // in the record stays.
    const int tipoTributacao = situacao->tipoTributacao.value_or(0);
    if (tipoTributacao >= 1 && tipoTributacao <= 3) Escreve(source, campoTipo, double(tipoTributacao));
    // This comes last because the rule reads the group's selection, which the type written just
    // above may have changed.
    RegraAliquotaIpi(source, tipo, aliquota, tributadoAliquotaZero);
}

void RegraAliquotaIpi(db::TDataSource* source, ui::TDBRadioGroup* tipo, std::initializer_list<QWidget*> aliquota, int tributadoAliquotaZero)
{
    const int item = tipo->ItemIndex();
    // With no item selected and the flag at 0, the rate is hidden but its value is kept; the line
    // below the loop writes 0 only for items 1 and 2 or for flag 1.
    const bool visivel = item == 0 && tributadoAliquotaZero == 0;
    for (QWidget* control : aliquota) control->setVisible(visivel);
    if (item == 1 || item == 2 || tributadoAliquotaZero == 1) Escreve(source, QStringLiteral("ALIQUOTA_IPI"), 0.0);
}

void GravaNaHora(db::TQuery* dataset, const std::function<void()>& change, const std::function<void()>& onApplied)
{
    // The guard comes before the change so that an exception from any step below skips the commit.
    // `onApplied` runs before the commit too, so a failure in it also undoes the change.
    db::TransactionGuard transaction(*dataset);
    change();
    dataset->ApplyUpdates();
    if (onApplied) onApplied();
    transaction.Commit();
}

}  // namespace Detalhe
