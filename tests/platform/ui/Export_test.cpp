// "Exportar para planilha…": the grid's visible columns in their order on the screen, every record,
// numbers as numbers, dates as dates and texts as texts, read back from the written XLSX (openpyxl)
// and CSV files and compared cell by cell with what the grid shows; the grid's dataset left as it
// was; nothing left behind by a cancel or a failed write; the command in the grid's pop-up menu.
#include "GridWork.h"
#include "TestDatabase.h"
#include "UiFixture.h"

#include "db/TUpdateSQL.h"

#include "ui/grid/ExportAction.h"
#include "ui/grid/GridExport.h"
#include "ui/grid/SheetFile.h"
#include "ui/grid/TDBGrid.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One cell of a written sheet: kind (text, number, date, empty), value and number format.
struct SheetCell {
    QString kind;
    QVariant value;
    QString format;
};
using Sheet = std::vector<std::vector<SheetCell>>;

Sheet readXlsx(const QString& path)
{
    QProcess python;
    // Debian's interpreter, which python3-openpyxl is installed for (another may come first on PATH).
    python.start("/usr/bin/python3", {QStringLiteral(ERP_XLSX_READER), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    Sheet sheet;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        sheet.emplace_back();
        for (const QJsonValue& c : row.toArray()) {
            const QJsonObject o = c.toObject();
            sheet.back().push_back({o["kind"].toString(), o["value"].toVariant(), o["format"].toString()});
        }
    }
    return sheet;
}

// Semicolon-separated text as a spreadsheet reads it: quoted fields may hold ; " and line breaks.
std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += c, ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            rows.back() << field;
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back() << field;
            field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    rows.pop_back();   // after the last line's CR LF
    return rows;
}

class Export : public UiTest {
protected:
    Export()
    {
        t.seed("CREATE TABLE \"e\"(id NUMBER, ncm VARCHAR2(10), descricao VARCHAR2(400), aliquota NUMBER, inicio DATE, cfop NUMBER)");
        t.seed("INSERT INTO \"e\" VALUES (1, '01012100', 'Cavalos reprodutores de raça pura; \"puro-sangue\"', 12.5, "
               "'2024-03-01 00:00:00', 5102)");
        t.seed("INSERT INTO \"e\" VALUES (2, '84715010', 'Máquinas automáticas\nportáteis', 0, '2023-12-31 00:00:00', 6108)");
        t.seed("INSERT INTO \"e\" VALUES (3, NULL, NULL, NULL, NULL, NULL)");
        q.SQL().Add("select * from e order by id");
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        upd.ModifySQL.SetText("update e set descricao = :descricao where id = :OLD_ID");
        q.AfterOpen = [](db::TQuery& query) { query.FieldByName("ALIQUOTA").SetDisplayFormat("##0.00"); };
        ds.SetDataSet(&q);
        auto* layout = new QVBoxLayout(&form);
        grid = new ui::TDBGrid(&form, "DBGrid1");
        layout->addWidget(grid);
        grid->SetColumns({{"ID", "Código"},
                          {"NCM", "NCM"},
                          {"DESCRICAO", "Descrição", 300},
                          {"ALIQUOTA", "% Alíquota"},
                          {"INICIO", "Início"},
                          {"CFOP", "CFOP"}});
        grid->SetDataSource(&ds);
        q.Open();
        form.resize(700, 300);
    }

    // The user hid the CFOP and dragged the description to the front.
    void arrangeColumns()
    {
        grid->SetColumnVisible(5, false);
        grid->horizontalHeader()->moveSection(2, 0);
    }

    // The grid's columns as the user sees them: logical indexes in their order on the screen.
    std::vector<int> shownColumns() const
    {
        std::vector<int> shown;
        for (int place = 0; place < grid->horizontalHeader()->count(); ++place) {
            const int column = grid->horizontalHeader()->logicalIndex(place);
            if (!grid->isColumnHidden(column)) shown.push_back(column);
        }
        return shown;
    }
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }

    void fill(int rows)
    {
        for (int id = 4; id < 4 + rows; ++id)
            t.seed(QStringLiteral("INSERT INTO \"e\" VALUES (%1, '0%1', 'item %1', %1.25, '2024-01-01 00:00:00', 5102)").arg(id));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static bool always(int) { return true; }

    TestDatabase t;
    QTemporaryDir dir;
    db::TUpdateSQL upd;
    db::TQuery q{nullptr, "Q_Exportada"};
    db::TDataSource ds{nullptr, "DS_Exportada"};
    ui::TForm form{nullptr, "F_Exportacao"};
    ui::TDBGrid* grid;
};

TEST_F(Export, TheSpreadsheetHoldsTheVisibleColumnsInTheirOrderWithTypedCells)
{
    arrangeColumns();
    ASSERT_TRUE(ui::ExportGrid(*grid, path("lista.xlsx"), always));
    const Sheet sheet = readXlsx(path("lista.xlsx"));
    const std::vector<int> columns = shownColumns();
    ASSERT_EQ(sheet.size(), 4u);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(sheet[0].size(), 5u);   // not the hidden column
    for (size_t c = 0; c < columns.size(); ++c)
        EXPECT_EQ(sheet[0][c].value.toString(), grid->model()->headerData(columns[c], Qt::Horizontal).toString());
    EXPECT_EQ(sheet[0][0].value.toString(), "Descrição");

    for (int row = 0; row < 3; ++row) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const QString field = grid->Columns()[size_t(columns[c])].FieldName;
            const SheetCell written = c < sheet[size_t(row) + 1].size() ? sheet[size_t(row) + 1][c] : SheetCell{"empty", {}, {}};
            const QVariant value = q.valueAt(row, q.FieldByName(field).Index());
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(row).arg(field).toStdString());
            if (cell(row, columns[c]).isEmpty()) {
                EXPECT_EQ(written.kind, "empty");
            } else if (field == "ID" || field == "ALIQUOTA") {
                EXPECT_EQ(written.kind, "number");
                EXPECT_DOUBLE_EQ(written.value.toDouble(), value.toDouble());
                EXPECT_EQ(written.format, field == "ALIQUOTA" ? "0.00" : "General");   // the grid's decimals
            } else if (field == "INICIO") {
                EXPECT_EQ(written.kind, "date");
                EXPECT_EQ(written.value.toString(), value.toDateTime().toString("yyyy-MM-ddThh:mm:ss"));
                EXPECT_EQ(written.format, "dd/mm/yyyy");
            } else {
                EXPECT_EQ(written.kind, "text");
                EXPECT_EQ(written.value.toString(), cell(row, columns[c]));
            }
        }
    }
    // The cases a spreadsheet gets wrong when it guesses.
    EXPECT_EQ(sheet[1][2].value.toString(), "01012100");
    EXPECT_EQ(sheet[1][0].value.toString(), "Cavalos reprodutores de raça pura; \"puro-sangue\"");
    EXPECT_EQ(sheet[2][0].value.toString(), "Máquinas automáticas\nportáteis");
    EXPECT_EQ(sheet[3][1].value.toDouble(), 3.0);
}

TEST_F(Export, TheTextFileHoldsWhatTheGridShowsSeparatedBySemicolons)
{
    arrangeColumns();
    ASSERT_TRUE(ui::ExportGrid(*grid, path("lista.csv"), always));
    QFile file(path("lista.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("\"Cavalos reprodutores de ra\xC3\xA7" "a pura; \"\"puro-sangue\"\"\";1;01012100;12,50;01/03/2024\r\n"));
    EXPECT_EQ(bytes.count('\n') - bytes.count("\r\n"), 1);   // only the one inside a description

    const std::vector<QStringList> rows = parseCsv(QString::fromUtf8(bytes.mid(3)));
    const std::vector<int> columns = shownColumns();
    ASSERT_EQ(rows.size(), 4u);
    for (size_t c = 0; c < columns.size(); ++c)
        EXPECT_EQ(rows[0].value(int(c)), grid->model()->headerData(columns[c], Qt::Horizontal).toString());
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(rows[size_t(row) + 1].size(), qsizetype(columns.size()));
        for (size_t c = 0; c < columns.size(); ++c)
            EXPECT_EQ(rows[size_t(row) + 1][int(c)], cell(row, columns[c])) << "row " << row << ", column " << c;
    }
    EXPECT_EQ(rows[3].join("|"), "|3|||");   // the record of Nulls
}

// Read again forward only: every record is written, while the grid's dataset keeps its current
// record and the records it had read, and the grid does not move.
TEST_F(Export, EveryRecordIsWrittenWithoutMovingOrFillingTheGridsDataset)
{
    fill(600);
    q.Close();
    q.Open();
    q.SetRecNo(5);
    const int loaded = q.LoadedCount();
    ASSERT_LT(loaded, 603);
    GridWork work(grid);
    int seen = 0;
    ASSERT_TRUE(ui::ExportGrid(*grid, path("lista.csv"), [&](int records) { return (seen = records) > 0; }));
    EXPECT_EQ(seen, 603);
    EXPECT_EQ(q.RecNo(), 5);
    EXPECT_EQ(q.LoadedCount(), loaded);
    EXPECT_EQ(work.count(), 0);
    QFile file(path("lista.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 1 + 603);   // titles and records (a description's own line break is LF)
    EXPECT_TRUE(bytes.endsWith("603;0603;item 603;603,25;01/01/2024;5102\r\n"));
}

// Changes not saved yet (a mark, a tick, an edit) are in no statement: the grid's own records are
// written, as the grid shows them, and its current record stays.
TEST_F(Export, ADatasetWithChangesNotSavedIsWrittenAsTheGridShowsIt)
{
    q.SetRecNo(2);
    q.Edit();
    q.FieldByName("DESCRICAO").SetAsString("alterada; não gravada");
    q.Post();
    q.SetRecNo(3);
    ASSERT_TRUE(q.UpdatesPending());
    ASSERT_TRUE(ui::ExportGrid(*grid, path("lista.xlsx"), always));
    const Sheet sheet = readXlsx(path("lista.xlsx"));
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[2][2].value.toString(), "alterada; não gravada");
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_TRUE(q.UpdatesPending());
}

// A cancel midway leaves no file, nor any temporary one; a file the user chose to replace stays as it was.
TEST_F(Export, ACancelMidwayLeavesNoFileBehind)
{
    fill(600);
    q.Close();
    q.Open();
    for (const char* name : {"lista.xlsx", "lista.csv"}) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::string(name) + (existing ? " over a file" : ""));
            for (const QString& left : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(left));
            if (existing) {
                QFile old(path(name));
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("antigo");
            }
            EXPECT_FALSE(ui::ExportGrid(*grid, path(name), [](int records) { return records < 300; }));
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(left, existing ? QStringList{QString::fromLatin1(name)} : QStringList{});
            if (existing) {
                QFile old(path(name));
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), "antigo");
            }
        }
    }
}

// Through the command: the progress window's cancel button stops the export and the user is told,
// in his language, that nothing was written. With ERP_SCREENSHOTS set to a folder, the window is
// saved there as a picture in each language.
TEST_F(Export, TheProgressWindowsCancelStopsTheExportAndSaysSo)
{
    fill(600);
    q.Close();
    q.Open();
    const struct {
        int language;
        const char *title, *label, *cancelled;
    } cases[] = {
        {1, "Exportando…", "Exportando registro 200...", "Exportação cancelada: nenhum arquivo foi gravado."},
        {2, "Exportando…", "Exportando registro 200...", "Exportación cancelada: no se grabó ningún archivo."},
        {3, "Exporting…", "Exporting record 200...", "Export cancelled: no file was written."},
    };
    ui::TsiLangDispatcher languages(nullptr, "siLangDispatcher_Main");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        languages.SetActiveLanguage(c.language);
        QString title, label;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<QProgressDialog*>(w);
                if (!window || w->objectName() != "ProgressoExportacao") continue;
                title = window->windowTitle();
                label = window->labelText();
                if (const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS"); !folder.isEmpty()) {
                    window->show();
                    window->grab().save(QStringLiteral("%1/ProgressoExportacao-%2.png").arg(folder).arg(c.language));
                }
                window->cancel();   // as the user's click does
            }
        });
        ui::ExportGridToFile(*grid, path("lista.xlsx"));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1), QString::fromUtf8(c.cancelled));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

// A file that cannot be made, or not put in its place, says why and what to do, and leaves nothing.
TEST_F(Export, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.xlsx"));
    for (const QString& target : {path("falta/lista.xlsx"), path("falta/lista.csv"), path("pasta.xlsx")}) {
        SCOPED_TRACE(target.toStdString());
        const size_t before = dialogs.shown().size();
        ui::ExportGridToFile(*grid, target);
        ASSERT_EQ(dialogs.shown().size(), before + 1);
        const auto& shown = dialogs.shown().back();
        EXPECT_EQ(shown.type, ui::mtError);
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("Não foi possível"))) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(target));
        EXPECT_TRUE(shown.text.contains("Nada foi gravado. Verifique se a pasta existe"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

// The command follows the items of the menu of the grid's window, is disabled without an open
// dataset, takes its caption in the screens' language, and its shortcut asks for the file and writes it.
// With ERP_SCREENSHOTS set to a folder, the menu is saved there as a picture in each language.
TEST_F(Export, TheCommandIsInTheGridsMenuAndItsShortcutWritesTheFileChosen)
{
    auto* menu = new ui::TPopupMenu(&form, "PopupMenu1");
    menu->Add("Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    form.SetPopupMenu(menu);
    QAction* action = ui::AddExportAction(grid, QKeySequence(Qt::CTRL | Qt::Key_E));
    activate(&form);
    QString suggested;
    form.setWindowTitle("Classificação Fiscal - Tabela TIPI");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        suggested = dialog->selectedFiles().value(0);
        // The user picks the CSV type and types a name without its suffix.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        if (!types) return;
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        dialog->selectFile(path("exportada"));
        static_cast<QDialog*>(dialog)->accept();   // as the Save button does
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(suggested.endsWith("/Classificação Fiscal - Tabela TIPI.xlsx")) << suggested.toStdString();
    EXPECT_TRUE(QFile::exists(path("exportada.csv")));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    auto popUp = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), grid->viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(grid->viewport(), &event);
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList items;
        if (shown) {
            if (const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS"); !folder.isEmpty())
                shown->grab().save(QStringLiteral("%1/MenuExportar-%2.png").arg(folder).arg(ui::TsiLangDispatcher::StandardLanguage()));
            for (QAction* a : shown->actions()) items << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (off)"));
            shown->close();
            QCoreApplication::processEvents();
        }
        return items;
    };
    EXPECT_EQ(popUp(), (QStringList{"&Novo", "-", "Exportar para planilha…"}));
    EXPECT_EQ(menu->actions().size(), 1);   // taken out of the window's menu again
    q.Close();
    EXPECT_EQ(popUp(), (QStringList{"&Novo", "-", "Exportar para planilha… (off)"}));
    q.Open();

    ui::TsiLangDispatcher languages(nullptr, "siLangDispatcher_Main");
    languages.SetActiveLanguage(3);
    EXPECT_EQ(popUp(), (QStringList{"&Novo", "-", "Export to spreadsheet…"}));
    languages.SetActiveLanguage(2);
    EXPECT_EQ(popUp(), (QStringList{"&Novo", "-", "Exportar a hoja de cálculo…"}));
    languages.SetActiveLanguage(1);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
}

}  // namespace
