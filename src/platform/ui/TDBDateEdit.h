#pragma once
// A data-aware date edit (dd/mm/yyyy) with a calendar drop-down. An empty field shows blank;
// Delete empties it. The date goes to the field when the focus leaves.
#include "TFieldDataLink.h"

#include <QDateEdit>

namespace ui {

class TDBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    TDBDateEdit(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }
    void UpdateRecord() { link_.UpdateRecord(); }

    // An invalid date when empty.
    QDate Date() const;
    void SetDate(const QDate& date);

    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TFieldDataLink link_;
    bool loading_ = false;
};

}  // namespace ui
