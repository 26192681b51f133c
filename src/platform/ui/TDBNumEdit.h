#pragma once
// A data-aware numeric edit. Not focused, it shows the field's value with Decimals decimals and,
// with ShowSeparator, thousands separators. Focused, it accepts only digits, one decimal separator
// (a typed comma or point becomes the locale's) and a minus that toggles the sign; Esc restores
// the field's value. The value goes to the field when the focus leaves; empty text stores Null.
// Numbers are right-aligned, as their fields are.
#include "TFieldDataLink.h"

#include <QLineEdit>

namespace ui {

class TDBNumEdit : public QLineEdit {
    Q_OBJECT
public:
    TDBNumEdit(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }
    void UpdateRecord() { link_.UpdateRecord(); }

    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool show);

    // The number the edit holds; 0 when empty.
    double Value() const;

    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    QString format(double value, bool forDisplay) const;
    void changed();

    TFieldDataLink link_;
    int decimals_ = 2;
    bool showSeparator_ = true;
};

}  // namespace ui
