/*
 * Saves and restores a dialog's size and grid columns through ListSettings, under a group made
 * from the dialog's name and the visible fields.
 */
#include "search/LookupLayout.h"

#include "forms/ListSettings.h"
#include "host/UsuarioDaSessao.h"
#include "ui/grid/TDBGrid.h"

#include <QWidget>

void LookupLayout::Restore(ui::TDBGrid* grid)
{
    // Taken on the first call only, before any resize; later uses start from it.
    if (!designed_.isValid()) designed_ = dialog_->size();
    QStringList fields;
    for (const ui::TColumn& column : grid->Columns())
        if (column.Visible && !column.FieldName.isEmpty()) fields << column.FieldName;
    grid_ = grid;
    group_ = ListSettings::GroupFor(dialog_->objectName(), fields);
    try {
        user_ = UsuarioDaSessao();
    } catch (const std::exception&) {
        // A layout is a convenience: without the user's name nothing is kept, and the lookup goes on.
        grid_ = nullptr;
    }
    dialog_->resize(designed_);
    if (grid_) {
        ListSettings::Restore(dialog_, grid_, user_, group_);
    } else {
        // Clears what an earlier use left on the grid.
        grid->SetColumnWidths({});
        grid->SetColumnOrder({});
    }
}

void LookupLayout::Save() const
{
    if (grid_) ListSettings::Save(dialog_, grid_, user_, group_);
}
