/*
 * Carries values between a control and its field through two callbacks, OnDataChange to load and
 * OnUpdateData to write. Notifications from the data source end in reload(), which also clears the
 * modified flag. A user's change sets that flag, and UpdateRecord writes only while it is set,
 * either at once through WriteNow or when the focus leaves.
 */
#include "ui/controls/TFieldDataLink.h"

#include "ui/forms/TApplication.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

namespace ui {

TFieldDataLink::TFieldDataLink(QWidget* control) : QObject(control), control_(control) {}

void TFieldDataLink::SetDataSource(db::TDataSource* source)
{
    if (source_ == source) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &db::TDataSource::dataChange, this, &TFieldDataLink::dataChanged);
        connect(source_, &db::TDataSource::stateChange, this, [this] {
            // Reloads only once the dataset is gone or closed; a change from browse to edit must
            // not replace the text being typed.
            if (!DataSet() || !DataSet()->Active()) reload();
        });
    }
    reload();
}

void TFieldDataLink::SetFieldName(const QString& name)
{
    fieldName_ = name;
    reload();
}

db::TQuery* TFieldDataLink::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

db::TField* TFieldDataLink::Field() const
{
    db::TQuery* q = DataSet();
    return q && q->Active() && !fieldName_.isEmpty() ? q->FindField(fieldName_) : nullptr;
}

bool TFieldDataLink::Edit()
{
    db::TQuery* q = DataSet();
    if (!q || !q->Active()) return false;
    if (q->State() == db::TDataSetState::Browse) {
        // Entering edit state announces the record again; the text being typed must survive it.
        entering_ = true;
        try {
            q->Edit();
        } catch (...) {
            entering_ = false;
            throw;
        }
        entering_ = false;
    }
    return true;
}

void TFieldDataLink::Modified()
{
    modified_ = true;
}

void TFieldDataLink::Reset()
{
    reload();
}

void TFieldDataLink::WriteNow()
{
    if (!Field()) return;
    Modified();
    // Without the reset, a failed write would leave a choice on screen that the field does not
    // hold.
    try {
        UpdateRecord();
    } catch (...) {
        Reset();
        throw;
    }
}

void TFieldDataLink::UpdateRecord()
{
    if (!modified_ || !Field()) return;
    Edit();
    modified_ = false;
    try {
        if (OnUpdateData) OnUpdateData();
    } catch (...) {
        // The refused value still counts as unsaved, so the next loss of focus tries to write it
        // again.
        modified_ = true;
        throw;
    }
}

void TFieldDataLink::FocusLost(QFocusEvent* event, const TNotifyEvent& onExit)
{
    // A popup, such as the control's context menu, takes the focus only for a while and does not
    // end the editing.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    QPointer<QWidget> control = control_;
    try {
        UpdateRecord();
    } catch (...) {
        // The error is kept and rethrown inside Dispatch from the event loop, since Qt does not
        // support exceptions leaving an event handler. The exit handler does not run after a
        // failed write.
        std::exception_ptr error = std::current_exception();
        QTimer::singleShot(0, control_, [control, error] {
            if (control) control->setFocus(Qt::OtherFocusReason);
            Dispatch([error] { std::rethrow_exception(error); });
        });
        return;
    }
    if (onExit) QTimer::singleShot(0, control_, [control, onExit] { Dispatch([&] { onExit(control); }); });
}

void TFieldDataLink::dataChanged(db::TField* field)
{
    // A null field announces the whole record; a notification for another field is ignored.
    if (entering_ || (field && field != Field())) return;
    reload();
}

void TFieldDataLink::reload()
{
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

}  // namespace ui
