/*
 * Adds an export command to a grid and carries it out. The action is enabled while the grid's
 * dataset is open, a state taken again at each model reset and before the context menu shows. When
 * triggered it asks for a path and passes it to ExportGridToFile, which can also be called
 * directly with a known one. That runs the export under a progress window and shows a message on
 * failure or cancelling; success shows none here.
 */
#include "ui/grid/ExportAction.h"

#include "ui/forms/Dialogs.h"
#include "ui/forms/ProgressWindow.h"
#include "ui/forms/SaveFileDialog.h"
#include "ui/forms/TApplication.h"
#include "ui/grid/GridExport.h"
#include "ui/grid/SheetFile.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/Translated.h"

#include "db/TQuery.h"

#include <QAction>

namespace ui {

namespace {

QString caption()
{
    return Translated("Exportar para planilha…", "Exportar a hoja de cálculo…", "Export to spreadsheet…");
}

bool hasOpenDataset(const TDBGrid& grid)
{
    // A grid without a source, a source without a dataset and a closed dataset all count as not
    // open.
    const db::TQuery* data = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    return data && data->Active();
}

void askAndExport(TDBGrid& grid)
{
    // The two lists go in step: the first description belongs to xlsx, the second to csv.
    const SaveFileTypes types{{Translated("Planilha XLSX (*.xlsx)", "Hoja de cálculo XLSX (*.xlsx)", "XLSX spreadsheet (*.xlsx)"),
                               Translated("Texto separado por ponto e vírgula (*.csv)", "Texto separado por punto y coma (*.csv)",
                                          "Semicolon-separated text (*.csv)")},
                              {QStringLiteral("xlsx"), QStringLiteral("csv")}};
    const QString path = AskFileToSave(&grid, QStringLiteral("ExportarPlanilha"),
                                       Translated("Exportar para planilha", "Exportar a hoja de cálculo", "Export to spreadsheet"), types,
                                       grid.window()->windowTitle(), Translated("Planilha", "Hoja de cálculo", "Spreadsheet"));
    // An empty path is taken as no file chosen, and the command ends without a message.
    if (!path.isEmpty()) ExportGridToFile(grid, path);
}

}  // namespace

QAction* AddExportAction(TDBGrid* grid, const QKeySequence& shortCut)
{
    // The grid is the action's parent, so the action and the connections made on it go when the
    // grid is destroyed.
    auto* action = new QAction(caption(), grid);
    action->setObjectName(QStringLiteral("ExportarPlanilha1"));
    if (!shortCut.isEmpty()) {
        action->setShortcut(shortCut);
        // The shortcut answers wherever the focus is in the grid's window, not only inside the
        // grid.
        action->setShortcutContext(Qt::WindowShortcut);
        // Asked for explicitly, because Qt can leave shortcuts out of context menus, depending on
        // the platform.
        action->setShortcutVisibleInContextMenu(true);
    }
    grid->addAction(action);
    auto follow = [grid, action] { action->setEnabled(hasOpenDataset(*grid)); };
    // Sets the state at once: a dataset opened before this call may send no further reset.
    follow();
    // The grid's table is rebuilt whenever its dataset opens or closes.
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, action, follow);
    QObject::connect(grid, &TDBGrid::aboutToShowContextMenu, action, [action, follow] {
        action->setText(caption());   // the screens' language may have changed since
        follow();
    });
    QObject::connect(action, &QAction::triggered, grid, [grid] {
        // The dataset is tested again at the moment of use. Errors that ExportGridToFile does not
        // catch are left to Dispatch.
        if (hasOpenDataset(*grid)) Dispatch([grid] { askAndExport(*grid); });
    });
    return action;
}

void ExportGridToFile(TDBGrid& grid, const QString& path)
{
    bool written = false;
    // Only SheetError is turned into a message here; another exception passes on to the caller.
    try {
        // Declared inside the try block so that the progress window is gone before either message
        // appears, whether the export failed or was cancelled.
        ProgressWindow progress(&grid, QStringLiteral("ProgressoExportacao"),
                                Translated("Exportando…", "Exportando…", "Exporting…"),
                                Translated("Exportando registro %1...", "Exportando registro %1...", "Exporting record %1..."));
        written = ExportGrid(grid, path, [&](int records) { return progress.Advance(records); });
    } catch (const SheetError& error) {
        MessageDlg(Translated("%1\n\nNada foi gravado. Verifique se a pasta existe e aceita gravação, se há espaço no disco e se o "
                              "arquivo não está aberto em outro programa; depois exporte de novo, ou escolha outra pasta.",
                              "%1\n\nNo se grabó nada. Verifique que la carpeta exista y acepte escritura, que haya espacio en el "
                              "disco y que el archivo no esté abierto en otro programa; después exporte de nuevo o elija otra carpeta.",
                              "%1\n\nNothing was written. Check that the folder exists and can be written to, that the disk has "
                              "room and that the file is not open in another program; then export again, or choose another folder.")
                       .arg(error.Reason()),
                   mtError, mbOK);
        return;
    }
    // No exception and yet nothing written is taken to mean that the export was stopped on
    // request, so this is told as information and not as an error.
    if (!written)
        MessageDlg(Translated("Exportação cancelada: nenhum arquivo foi gravado.", "Exportación cancelada: no se grabó ningún archivo.",
                              "Export cancelled: no file was written."),
                   mtInformation, mbOK);
}

}  // namespace ui
