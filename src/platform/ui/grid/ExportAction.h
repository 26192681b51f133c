#pragma once
// "Exportar para planilha…" on a grid: a command of the grid's pop-up menu (and `shortCut` anywhere
// in its window) that asks for a file, XLSX or CSV, and writes what the grid shows to it under a
// progress window. The command is disabled while the grid has no open dataset.
#include <QKeySequence>
#include <QString>

class QAction;

namespace ui {

class TDBGrid;

QAction* AddExportAction(TDBGrid* grid, const QKeySequence& shortCut = {});

// The command once the file is chosen: the export under its progress window, and the message of a
// cancel or of a file that could not be written.
void ExportGridToFile(TDBGrid& grid, const QString& path);

}  // namespace ui
