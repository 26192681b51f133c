/*
 * Fills a combo box with the rows of a list dataset and keeps its selection in step with the bound
 * field. Each entry shows one column and carries the key column as its item data. A change in the
 * record makes the link select the entry with the field's key; a choice by the user goes through
 * WriteNow, whose OnUpdateData stores that entry's key.
 */
#include "ui/controls/TDBLookupComboBox.h"

#include "ui/forms/TApplication.h"

namespace ui {

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent, const QString& name) : QComboBox(parent), TDBControl(this)
{
    setObjectName(name);
    link_.OnDataChange = [this] { selectFieldValue(); };
    link_.OnUpdateData = [this] { link_.Field()->SetAsVariant(currentData()); };
    // Qt emits activated for a user's choice and not for setCurrentIndex, so loading a record does
    // not write back.
    connect(this, &QComboBox::activated, this, [this] {
        Dispatch([this] { link_.WriteNow(); });
    });
}

void TDBLookupComboBox::SetListSource(db::TDataSource* source, const QString& keyField, const QString& listField)
{
    if (listSource_) disconnect(listSource_, nullptr, this, nullptr);
    listSource_ = source;
    keyField_ = keyField;
    listField_ = listField;
    // Only changes of the list's size or contents matter, not its cursor; re-reading a short list
    // on every notification is cheap.
    connect(source, &db::TDataSource::dataChange, this, [this](db::TField* field) {
        if (!field) loadList();
    });
    loadList();
}

void TDBLookupComboBox::loadList()
{
    db::TQuery* q = listSource_ ? listSource_->DataSet() : nullptr;
    db::TField* key = q && q->Active() ? q->FindField(keyField_) : nullptr;
    db::TField* shown = q && q->Active() ? q->FindField(listField_) : nullptr;
    // Clearing also drops the selection, so it is found again at the end. A closed dataset or a
    // missing column leaves the list empty.
    clear();
    if (key && shown) {
        for (int row = 0; row < q->RecordCount(); ++row) {
            const QVariant k = q->valueAt(row, key->Index());
            addItem(db::variantToText(q->valueAt(row, shown->Index())), k);
        }
    }
    selectFieldValue();
}

void TDBLookupComboBox::selectFieldValue()
{
    db::TField* field = link_.Field();
    int index = -1;
    if (field) {
        // Keys are compared as text, and the first match wins; without one the index stays -1 and
        // no entry is selected.
        const QString value = field->AsString();
        for (int i = 0; i < count() && index < 0; ++i)
            if (db::variantToText(itemData(i)) == value) index = i;
    }
    setCurrentIndex(index);
}

}  // namespace ui
