/*
 * Paints two kinds of grid cell and turns mouse and keyboard input on them into calls to the
 * functions given at construction; the model is never written here. Both columns start painting
 * with fundoDaCelula and lay their own control over it. The mark column has no editor: its input
 * goes straight to the callback. The text column opens a persistent editor through abre, which
 * leads the view through createEditor, setEditorData and updateEditorGeometry; leaving it commits
 * through setModelData, and fecha removes it. aberto_ remembers the one cell being edited.
 */
#include "fiscal/tools/ColunasEditaveis.h"

#include "ui/forms/TApplication.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ColunasEditaveis {

namespace {

// An option may come without a widget; the application's style then stands in, so the callers need
// no null test.
QStyle* estilo(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// The cell's background and selection without its text; a colour given to the column stands for
// the base colour of rows not selected.
QStyleOptionViewItem fundoDaCelula(QPainter* painter, const QStyleOptionViewItem& option, const QColor& fundo)
{
    // Two copies on purpose: vazia loses its text and is only drawn, while opt goes back with the
    // text and the chosen brush for the caller to go on painting with.
    QStyleOptionViewItem opt(option);
    if (fundo.isValid() && !(opt.state & QStyle::State_Selected)) opt.backgroundBrush = fundo;
    QStyleOptionViewItem vazia(opt);
    vazia.text.clear();
    estilo(opt)->drawControl(QStyle::CE_ItemViewItem, &vazia, painter, opt.widget);
    return opt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

ColunaMarca::ColunaMarca(ui::TDBGrid* grid, std::function<void(int)> inverte, const QColor& fundo)
    : QStyledItemDelegate(grid), inverte_(std::move(inverte)), fundo_(fundo)
{
}

// The mark is read from the display text that initStyleOption takes from the model, not from the
// field itself. Only the exact text "1" ticks the box; a blank or "0" leaves it empty.
void ColunaMarca::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool marcado = opt.text == QLatin1String("1");
    opt.text.clear();
    opt = fundoDaCelula(painter, opt, fundo_);
    QStyle* style = estilo(opt);
    QStyleOptionButton caixa;
    caixa.state = QStyle::State_Enabled | (marcado ? QStyle::State_On : QStyle::State_Off);
    const QSize tamanho(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
    caixa.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, tamanho, opt.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, painter, opt.widget);
}

// True means the event was used up here, false hands it back to the view. A left button released
// inside the cell and the space bar are the two inputs that reach the callback.
bool ColunaMarca::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true;   // each click of the pair turns the mark over by itself
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) return false;
        break;
    default:
        return false;
    }
    const int row = index.row();
    ui::Dispatch([&] { inverte_(row); });
    return true;
}

// ---------------------------------------------------------------------------------------------------

ColunaReticencias::ColunaReticencias(ui::TDBGrid* grid, std::function<void(int)> pesquisa, std::function<void(int, const QString&)> digitado,
                                     const QColor& fundo)
    : QStyledItemDelegate(grid), grid_(grid), pesquisa_(std::move(pesquisa)), digitado_(std::move(digitado)), fundo_(fundo)
{
    // After the view has seen the editor close: a persistent editor is the delegate's to remove.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this] { fecha(); }, Qt::QueuedConnection);
}

// QRect::right() is left + width - 1, hence the + 1. A cell at x 100 and 60 wide has its right at
// 159, so the button runs from 142 to 159, 18 wide. A cell narrower than 18 is all button, and the
// height, less one pixel above and below, never goes negative.
QRect ColunaReticencias::Botao(const QRect& celula)
{
    const int largura = std::min(18, celula.width());
    return QRect(celula.right() - largura + 1, celula.top() + 1, largura, std::max(0, celula.height() - 2));
}

// Painted in three layers: the background over the whole cell, the text in what the button leaves
// free, then the button.
void ColunaReticencias::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt = fundoDaCelula(painter, opt, fundo_);
    QStyle* style = estilo(opt);
    const QRect botao = Botao(opt.rect);
    QStyleOptionViewItem texto(opt);
    texto.rect.setRight(botao.left() - 1);
    // The first layer already drew the column's colour and the focus frame over the full cell;
    // left on, they would be drawn again around the narrower text.
    texto.backgroundBrush = Qt::NoBrush;
    texto.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &texto, painter, opt.widget);
    QStyleOptionButton reticencias;
    reticencias.rect = botao;
    reticencias.text = QStringLiteral("…");
    reticencias.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButton, &reticencias, painter, opt.widget);
}

bool ColunaReticencias::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !Botao(option.rect).contains(mouse->position().toPoint())) return false;
        const int row = index.row();
        ui::Dispatch([&] { pesquisa_(row); });
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Used up without effect, so that a double click on the button does not open the editor as
        // it does on the text.
        if (Botao(option.rect).contains(mouse->position().toPoint())) return true;
        abre(index, QString());
        return true;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2) {
            abre(index, QString());
            return true;
        }
        const QChar typed = ui::KeyChar(key);
        // Keys that give no printable character, such as the arrows, go back to the view, which
        // moves through the grid with them.
        if (typed.isNull() || !typed.isPrint()) return false;
        abre(index, QString(typed));
        return true;
    }
    default:
        return false;
    }
}

// Closing the former editor first keeps at most one open, and has to come before aberto_ is
// overwritten, since fecha finds the editor through it. With inicio empty the value stays whole
// and selected, as setEditorData left it; otherwise the typed character replaces it.
void ColunaReticencias::abre(const QModelIndex& index, const QString& inicio)
{
    fecha();
    aberto_ = index;
    grid_->openPersistentEditor(index);
    auto* editor = qobject_cast<QLineEdit*>(grid_->indexWidget(index));
    if (!editor) return;
    editor->setFocus();
    if (inicio.isEmpty()) return;
    // The key that opened the editor is typed over the value, and typing goes on after it.
    editor->setText(inicio);
    editor->deselect();
    editor->end(false);
}

void ColunaReticencias::fecha()
{
    // A persistent index follows its row when the model changes and turns invalid if the row goes
    // away. It is emptied before the editor is closed, so a call arriving during or after the
    // closing returns here.
    if (!aberto_.isValid()) return;
    const QModelIndex index = aberto_;
    aberto_ = QPersistentModelIndex();
    grid_->closePersistentEditor(index);
}

QWidget* ColunaReticencias::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The other editor methods cast to QLineEdit without a check, so this type must not change
    // alone.
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("EditorCelula"));
    editor->setFrame(false);
    return editor;
}

void ColunaReticencias::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString valor = index.data(Qt::DisplayRole).toString();
    // The text to compare with at commit. With "10" in the cell, opening with the key 5 gives "5"
    // against "10" and is sent; leaving "10" untouched sends nothing.
    edit->setProperty("original", valor);
    edit->setText(valor);
    edit->selectAll();
}

void ColunaReticencias::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString texto = edit->text();
    if (texto == edit->property("original").toString()) return;
    // A message shown by the screen takes the focus away, which commits again: by then the text
    // is no longer new.
    edit->setProperty("original", texto);
    const int row = index.row();
    ui::Dispatch([&] { digitado_(row, texto); });
}

void ColunaReticencias::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Ends where paint ends the text, so the button stays in view and clickable while the user
    // types.
    QRect area = option.rect;
    area.setRight(Botao(option.rect).left() - 1);
    editor->setGeometry(area);
}

}  // namespace ColunasEditaveis
