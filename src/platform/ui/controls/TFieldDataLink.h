#pragma once
// Binds one control to one field of a data source's dataset: reloads the control when the record
// or that field changes, and writes the control's value back when the user has changed it.
#include "ui/forms/Types.h"

#include "db/TDataSource.h"

#include <QObject>
#include <QPointer>

class QFocusEvent;
class QWidget;

namespace ui {

class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QWidget* control);

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const { return source_; }
    void SetFieldName(const QString& name);
    const QString& FieldName() const { return fieldName_; }

    db::TQuery* DataSet() const;
    // The bound field of the open dataset; null when closed or when it has no such field.
    db::TField* Field() const;

    // Puts the dataset in edit state when it is browsing; false when it is not open.
    bool Edit();
    // The user changed the control's value.
    void Modified();
    bool IsModified() const { return modified_; }
    // Drops the user's change and reloads the control from the field.
    void Reset();
    // Writes the user's change, if any, to the field (putting the dataset in edit first).
    void UpdateRecord();
    // What a control that writes at once (a click, a choice) does: marks the change and writes it;
    // a write that fails reloads the control from the field before the error goes on.
    void WriteNow();
    // What a control does when it loses the focus: write the change and then run its exit handler,
    // after the focus has settled, so that a handler may put the focus back. A write that fails
    // puts the focus back and reports the error. Focus lost to another window changes nothing.
    void FocusLost(QFocusEvent* event, const TNotifyEvent& onExit);

    // Loads the control from Field() (null field: show nothing).
    std::function<void()> OnDataChange;
    // Writes the control's value into Field().
    std::function<void()> OnUpdateData;

private:
    void dataChanged(db::TField* field);
    void reload();

    QWidget* control_;
    QPointer<db::TDataSource> source_;
    QString fieldName_;
    bool modified_ = false;
    bool entering_ = false;
};

}  // namespace ui
