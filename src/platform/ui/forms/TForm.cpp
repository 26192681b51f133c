#include "ui/forms/TForm.h"

#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QScreen>

namespace ui {

namespace {
QWidget* ownerWidget(QObject* owner)
{
    return owner && owner->isWidgetType() ? static_cast<QWidget*>(owner) : nullptr;
}

void collect(const QObject* parent, QList<QObject*>& into)
{
    for (QObject* child : parent->children()) {
        into << child;
        if (!qobject_cast<TForm*>(child)) collect(child, into);
    }
}

// The shortcut a key press stands for; the keypad's Enter counts as Enter.
QKeySequence keysOf(const QKeyEvent* e)
{
    int key = e->key() == Qt::Key_Enter ? Qt::Key_Return : e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}
}  // namespace

TForm::TForm(QObject* owner, const QString& name) : QDialog(ownerWidget(owner))
{
    setObjectName(name);
    setWindowTitle(name);
    // The screens were laid out in pixels for an 8-point font at 96 dots per inch.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    if (owner && !owner->isWidgetType())
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    qApp->installEventFilter(this);
}

TForm::~TForm()
{
    if (qApp) qApp->removeEventFilter(this);
}

void TForm::Build(TBuild when, std::function<void()> build)
{
    if (when == TBuild::Now && pendingBuilds_.empty()) build();
    else pendingBuilds_.push_back(std::move(build));
}

void TForm::EnsureBuilt()
{
    // Taken out first: a build that asks for the form again finds nothing left to do.
    const std::vector<std::function<void()>> builds = std::move(pendingBuilds_);
    pendingBuilds_.clear();
    for (const std::function<void()>& build : builds) build();
}

void TForm::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        EnsureBuilt();
        if (OnShow) OnShow(this);
        if (!centred_) {
            centred_ = true;
            const QRect screenArea = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
            move(screenArea.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QDialog::setVisible(visible);
}

int TForm::ShowModal()
{
    if (modalLoop_) throw std::logic_error("The form is already shown modally");
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    struct Restore {
        TForm* form;
        ~Restore()
        {
            form->modalLoop_ = nullptr;
            form->hide();
            form->setWindowModality(Qt::NonModal);
            form->active_ = false;
        }
    } restore{this};
    modalLoop_ = &loop;
    setVisible(true);
    activateWindow();
    activate();
    // Like the host's run time: after every handler, a set ModalResult asks OnClose to end.
    for (;;) {
        if (modalResult_ != mrNone) {
            closeModal();
            if (modalResult_ != mrNone) break;
        }
        loop.exec(QEventLoop::DialogExec);
    }
    return modalResult_;
}

void TForm::Show()
{
    setVisible(true);
    raise();
    activateWindow();
}

void TForm::Close()
{
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    hide();
    if (action == TCloseAction::caFree) deleteLater();
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone) modalLoop_->exit();
}

void TForm::closeModal()
{
    TCloseAction action = TCloseAction::caHide;
    try {
        if (OnClose) OnClose(this, action);
    } catch (const std::exception& e) {
        modalResult_ = mrNone;
        Application().HandleException(e);
        return;
    }
    if (action == TCloseAction::caNone) modalResult_ = mrNone;
    else if (action == TCloseAction::caFree) deleteLater();
}

void TForm::activate()
{
    if (active_) return;
    active_ = true;
    if (OnActivate) OnActivate(this);
}

void TForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) Dispatch([this] { activate(); });
    else active_ = false;
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The window's close box asks the same as Close(); the form decides.
    event->ignore();
    Dispatch([this] { Close(); });
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Not QDialog's: Esc and Enter mean nothing to a form unless a menu item or handler says so.
    QWidget::keyPressEvent(event);
}

QWidget* TForm::ActiveControl() const
{
    return focusWidget();
}

void TForm::SetActiveControl(QWidget* control)
{
    if (control) control->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void TForm::SelectNext(QWidget* current, bool forward)
{
    if (current && current != focusWidget()) current->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(forward);
}

void TForm::SetPopupMenu(TPopupMenu* menu)
{
    menu->Attach(this);
}

QList<QObject*> TForm::Components() const
{
    // Whoever looks for the controls needs them there.
    const_cast<TForm*>(this)->EnsureBuilt();
    QList<QObject*> list;
    collect(this, list);
    return list;
}

QObject* TForm::FindComponent(const QString& name) const
{
    for (QObject* c : Components())
        if (c->objectName() == name) return c;
    return nullptr;
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // Only the first delivery, to the focused control (or to the form when nothing has focus);
    // a key passed on to the parents comes by again.
    if (target->window() != this || target != (focusWidget() ? focusWidget() : this)) return false;
    return handleKey(target, static_cast<QKeyEvent*>(event));
}

bool TForm::handleKey(QWidget* target, QKeyEvent* event)
{
    // Menu shortcuts first: the menus of the focused control and of each control around it.
    const QKeySequence keys = keysOf(event);
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (TPopupMenu* menu = TPopupMenu::Of(w)) {
            if (TMenuItem* item = menu->FindShortCut(keys)) {
                Dispatch([item] { item->Click(); });
                return true;
            }
        }
        if (w == this) break;
    }
    if (!KeyPreview || !OnKeyPress) return false;
    QChar key = KeyChar(event);
    if (key.isNull()) return false;
    Dispatch([&] { OnKeyPress(target, key); });
    return key.isNull();
}

}  // namespace ui
