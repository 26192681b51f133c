#pragma once
// A data-aware multi-line text: Enter makes a new line; the text goes to the field when the focus
// leaves.
#include "TFieldDataLink.h"

#include <QPlainTextEdit>

namespace ui {

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    TDBMemo(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }
    void UpdateRecord() { link_.UpdateRecord(); }

    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TFieldDataLink link_;
    bool loading_ = false;
};

}  // namespace ui
