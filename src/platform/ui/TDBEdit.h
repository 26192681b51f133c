#pragma once
// A data-aware edit box: shows its field, puts the dataset in edit state when the user types, and
// writes the text to the field when the focus leaves it.
#include "TFieldDataLink.h"

#include <QLineEdit>

namespace ui {

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    TDBEdit(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    const QString& DataField() const { return link_.FieldName(); }
    db::TField* Field() const { return link_.Field(); }
    // Writes a pending change to the field now.
    void UpdateRecord() { link_.UpdateRecord(); }

    // Typed letters become upper case.
    void SetUpperCase(bool upper) { upperCase_ = upper; }

    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    TFieldDataLink link_;
    bool upperCase_ = false;
};

}  // namespace ui
