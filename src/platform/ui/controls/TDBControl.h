#pragma once
// What every data-aware control has: the link to its field through a data source. A control class
// derives from its widget and from this.
#include "ui/controls/TFieldDataLink.h"

#include <QWidget>

namespace ui {

class TDBControl {
public:
    virtual ~TDBControl() = default;

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    const QString& DataField() const { return link_.FieldName(); }
    db::TField* Field() const { return link_.Field(); }
    // Writes a pending change of the user to the field now.
    void UpdateRecord() { link_.UpdateRecord(); }

    // A read-only control shows its field and takes no change from the user.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly)
    {
        readOnly_ = readOnly;
        ApplyReadOnly();
    }

    // The data-aware control a widget is, or null.
    static TDBControl* Of(QWidget* widget) { return dynamic_cast<TDBControl*>(widget); }

protected:
    explicit TDBControl(QWidget* self) : link_(self) {}

    // Puts ReadOnly() into effect on the widget; a control that shows only (a text) has nothing to do.
    virtual void ApplyReadOnly() {}
    // For a control without a read-only mode of its own (a choice): it ignores the mouse and
    // takes no focus, so that no key reaches it either, while it keeps its look.
    void IgnoreUser(QWidget* widget) const;

    TFieldDataLink link_;

private:
    bool readOnly_ = false;
};

}  // namespace ui
