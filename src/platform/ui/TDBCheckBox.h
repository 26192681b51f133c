#pragma once
// A data-aware check box: the field holds ValueChecked ("1") or ValueUnchecked ("0"). A click by
// the user writes the field at once and then runs OnClick.
#include "TFieldDataLink.h"

#include <QCheckBox>

namespace ui {

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TDBCheckBox(QWidget* parent, const QString& name, const QString& caption);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }

    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");

    TNotifyEvent OnClick;

private:
    TFieldDataLink link_;
};

}  // namespace ui
