#include "TDataSource.h"

namespace db {

TDataSource::TDataSource(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }

void TDataSource::SetDataSet(TQuery* dataSet)
{
    if (dataSet_ == dataSet) return;
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    stateHeld_ = false;
    if (dataSet_) {
        connect(dataSet_, &TQuery::recordChanged, this, [this] {
            if (!dataSet_->ControlsDisabled()) emit dataChange(nullptr);
        });
        connect(dataSet_, &TQuery::fieldChanged, this, [this](TField* field) {
            if (!dataSet_->ControlsDisabled()) emit dataChange(field);
        });
        connect(dataSet_, &TQuery::controlsEnabled, this, [this] {
            if (stateHeld_) emit stateChange();
            stateHeld_ = false;
            emit recordsChanged();
            emit dataChange(nullptr);
        });
        // A walk that edits each record (a marking loop) changes the state twice a record: the
        // controls hear of it once, when they are enabled again.
        connect(dataSet_, &TQuery::stateChanged, this, [this] {
            if (dataSet_->ControlsDisabled()) stateHeld_ = true;
            else emit stateChange();
        });
        connect(dataSet_, &TQuery::rowsInserted, this, &TDataSource::rowsInserted);
        connect(dataSet_, &TQuery::rowsRemoved, this, &TDataSource::rowsRemoved);
    }
    emit dataSetChanged();
    emit dataChange(nullptr);
}

}  // namespace db
