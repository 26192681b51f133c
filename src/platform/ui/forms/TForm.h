#pragma once
// A window of the system: shown modally (ShowModal returns its ModalResult) or not, centred on the
// screen, with show, activate and close events, key preview and the components it owns.
//
// The constructor of a form class is its create step and its destructor the destroy step. Every
// form class declares Q_OBJECT so that it reports its own class name.
#include "ui/forms/Types.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <vector>

class QEventLoop;

namespace ui {

class TPopupMenu;

// When a form builds its controls: as it is made, or at its first use (a form made long before the
// user needs it, as the dialogs the library makes at load).
enum class TBuild { Now, OnFirstUse };

class TForm : public QDialog {
    Q_OBJECT
public:
    // owner: another form (this window then stays above it) or any other object, such as the
    // application object, whose destruction releases this form.
    TForm(QObject* owner, const QString& name);
    ~TForm() override;

    // Runs OnShow (an error there propagates and nothing is shown), shows the form as the only
    // window the user can reach, runs OnActivate, and returns once ModalResult is set and OnClose
    // lets the form close.
    int ShowModal();
    // Runs OnShow and shows the form without waiting.
    void Show();
    // A modal form: sets ModalResult to mrCancel. Otherwise runs OnClose and hides the form (or
    // releases it with caFree); caNone keeps it open.
    void Close();
    int ModalResult() const { return modalResult_; }
    // A non-zero result ends a modal display once the running handler returns.
    void SetModalResult(int result);

    // The focused control. Setting null takes the focus away from the control, which then writes
    // its text to its field.
    QWidget* ActiveControl() const;
    void SetActiveControl(QWidget* control);
    // Moves the focus to the next (or previous) control in tab order after `current`.
    void SelectNext(QWidget* current, bool forward = true);

    void SetPopupMenu(TPopupMenu* menu);

    // Every component the form owns, in creation order, however deep in panels; a form it owns is
    // listed but not entered (its components are that form's).
    QList<QObject*> Components() const;
    QObject* FindComponent(const QString& name) const;

    // With KeyPreview, OnKeyPress sees every key typed in any control of the form first.
    bool KeyPreview = false;

    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TKeyPressEvent OnKeyPress;

    void setVisible(bool visible) override;

    // Builds the controls of a form made to build them at first use, once; showing the form, or
    // looking for its components, does it first.
    void EnsureBuilt();

protected:
    // Runs `build` now, or keeps it for the first use; the builds kept run in the order given, so
    // that a class's controls come after those of the class it derives from.
    void Build(TBuild when, std::function<void()> build);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activate();
    // Asks OnClose whether a modal display may end; clears ModalResult when it may not.
    void closeModal();
    bool handleKey(QWidget* target, QKeyEvent* event);

    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool active_ = false;
    bool centred_ = false;
    std::vector<std::function<void()>> pendingBuilds_;
};

}  // namespace ui
