/*
 * Ties a plain label to one field: the accessors only forward to link_, which holds the data
 * source and field name, and there is no UpdateRecord here.
 */
#pragma once
// A label that shows its field's display text.
#include "TFieldDataLink.h"

#include <QLabel>

namespace ui {

class TDBText : public QLabel {
    Q_OBJECT
public:
    TDBText(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }

private:
    TFieldDataLink link_;
};

}  // namespace ui
