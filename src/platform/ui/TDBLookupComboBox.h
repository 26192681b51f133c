#pragma once
// A data-aware drop-down list whose entries are the rows of another dataset (ListSource): it shows
// ListField and writes KeyField of the chosen row into its own field at once.
#include "TFieldDataLink.h"

#include <QComboBox>

namespace ui {

class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    TDBLookupComboBox(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }

    // The list is read again whenever the list dataset opens or its records change.
    void SetListSource(db::TDataSource* source, const QString& keyField, const QString& listField);

private:
    void loadList();
    void selectFieldValue();

    TFieldDataLink link_;
    QPointer<db::TDataSource> listSource_;
    QString keyField_;
    QString listField_;
};

}  // namespace ui
