#include "report/Preview.h"

#include "report/Progress.h"
#include "report/Report.h"
#include "ui/forms/SaveFileDialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

namespace report {

namespace {

void printWithProgress(Report& report, QPagedPaintDevice& device, QWidget* parent)
{
    Progress progress(report, parent);
    report.Print(device);
}

// PDF is what the user saves to: the preview's own print button goes to a printer.
void saveAsPdf(Report& report, QWidget* parent)
{
    const QString path = ui::AskFileToSave(parent, QStringLiteral("SalvarPDF"), Translated("Salvar como PDF", "Guardar como PDF", "Save as PDF"),
                                           {{Translated("Arquivos PDF (*.pdf)", "Archivos PDF (*.pdf)", "PDF files (*.pdf)")}, {QStringLiteral("pdf")}},
                                           report.ReportTitle, Translated("Relatório", "Informe", "Report"));
    if (path.isEmpty()) return;
    QPdfWriter writer(path);
    writer.setTitle(report.ReportTitle);
    printWithProgress(report, writer, parent);
}

// The preview's own commands, which come with English texts, in the screens' language.
void translateCommands(QPrintPreviewDialog& dialog)
{
    static const struct {
        const char *english, *portugues, *espanhol;
    } texts[] = {
        {"Next page", "Próxima página", "Página siguiente"},
        {"Previous page", "Página anterior", "Página anterior"},
        {"First page", "Primeira página", "Primera página"},
        {"Last page", "Última página", "Última página"},
        {"Fit width", "Ajustar à largura", "Ajustar al ancho"},
        {"Fit page", "Ajustar à página", "Ajustar a la página"},
        {"Zoom in", "Aumentar", "Acercar"},
        {"Zoom out", "Diminuir", "Alejar"},
        {"Portrait", "Retrato", "Vertical"},
        {"Landscape", "Paisagem", "Horizontal"},
        {"Show single page", "Uma página", "Una página"},
        {"Show facing pages", "Páginas lado a lado", "Páginas enfrentadas"},
        {"Show overview of all pages", "Todas as páginas", "Todas las páginas"},
        {"Print", "Imprimir", "Imprimir"},
        {"Page setup", "Configurar página", "Configurar página"},
    };
    // Qt's own translation of a command, when loaded, is replaced too: the screens' words win.
    for (QAction* action : dialog.findChildren<QAction*>())
        for (const auto& t : texts)
            if (action->text() == QLatin1String(t.english) || action->text() == QPrintPreviewDialog::tr(t.english))
                action->setText(Translated(t.portugues, t.espanhol, t.english));
}

}  // namespace

void Preview(Report& report, QWidget* parent)
{
    QPrinter printer;
    printer.setPageLayout(report.PageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    dialog.setWindowTitle(report.ReportTitle.isEmpty() ? Translated("Visualização", "Vista previa", "Preview") : report.ReportTitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { printWithProgress(report, *target, &dialog); });

    // The whole screen at the page's width, also where the window manager ignores the maximised
    // state: left to its contents' size the preview opens as a strip at a zoom nobody can read.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    dialog.setGeometry(screen->availableGeometry());
    // Through the preview's own command, so that its tool bar shows the zoom in use.
    for (QAction* action : dialog.findChildren<QAction*>())
        if (action->text() == QLatin1String("Fit width")) action->trigger();
    if (auto* tools = dialog.findChild<QToolBar*>()) {
        QAction* save = tools->addAction(Translated("Salvar como PDF", "Guardar como PDF", "Save as PDF"));
        save->setObjectName(QStringLiteral("SalvarPDF"));
        QObject::connect(save, &QAction::triggered, &dialog, [&] { saveAsPdf(report, &dialog); });
    }
    translateCommands(dialog);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

}  // namespace report
