// The classification list: its query, the defaults of a new classification and the save checks.
#include "PluginFixture.h"

#include "db/TUpdateSQL.h"
#include "db/dialect/CountStatement.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/languages/TsiLangDispatcher.h"
#include "ui/grid/TDBGrid.h"
#include "ui/forms/TToolButton.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Each test gets its own instance: the constructor inserts the rows and shows the form, and the
// test then drives the form's query directly or through real clicks and keys. Changes go through
// post(), which hands back only the dialogs that one save raised, so a test compares exact message
// lists. The query keeps its state between calls to post(), and several tests lean on that by
// correcting one pending row step by step.
class Lista : public PluginTest {
protected:
    Lista()
    {
        // Rows that others refer to come first: situation '06' before nature 10, and both before
        // classification 901. Classification 901 fills the codes behind the derived columns and
        // 902 leaves them null, so one pair of rows covers both the matched and the unmatched side
        // of the joins.
        for (const char* sql : {
                 "insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao) values ('06', 'Alíquota zero', 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao) values ('07', 'Isenta', 'S')",
                 "insert into kelba_fis.natureza_receita_pis_cofins values (10, '101', 'Natureza da 06', null, '06')",
                 "insert into kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins, observacao) values (1, 'Obs PJ')",
                 "insert into kelba_fis.observacao_pis_cofins (id_observacao_pis_cofins, observacao) values (2, 'Obs PF')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
                 " codigo_situacao_pis_cofins, id_natureza_receita_pis_cofins, aliquota_pis, id_observacao_pis_cofins,"
                 " id_observacao_pc_fisica) values (901, 'Cavalos reprodutores', 100, '0101.21.00', '06', 10, 1.65, 1, 2)",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
                 " values (902, 'Sem códigos', 200, '01')"})
            exec(sql);
        // The form member is constructed before this body runs, so before the rows above exist.
        // Showing it has to come last, because the tests read the query without opening it
        // themselves.
        form.Show();
    }

    // Starts a new classification, sets fields, posts; returns the dialogs the checks showed.
    QStringList post(const std::vector<std::pair<const char*, QVariant>>& values)
    {
        // Append runs only from Browse. After a refused save the query is still in Insert, so the
        // next call goes on with the same row and keeps the values already set; after an accepted
        // save, the next call starts a new row.
        db::TQuery& q = *form.Q_Classificacao_Fiscal;
        if (q.State() == db::TDataSetState::Browse) q.Append();
        for (const auto& [field, value] : values) q.FieldByName(field).SetAsVariant(value);
        // The dialog list grows over the whole test, so its size before the save marks where this
        // save's own messages begin. With 3 dialogs already shown, mid(3) returns just the new
        // ones, or an empty list when the save raised none.
        const size_t before = dialogs.shown().size();
        // A refused save ends in EAbort, which is expected here and swallowed. Other exceptions
        // pass through and fail the test.
        try {
            q.Post();
        } catch (const db::EAbort&) {
        }
        return dialogs.texts().mid(qsizetype(before));
    }

    TF_Classificacao_Fiscal form{nullptr};
};

TEST_F(Lista, ShowsEveryClassificationWithItsDerivedColumns)
{
    db::TQuery& q = *form.Q_Classificacao_Fiscal;
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(form.windowTitle(), "Classificação Fiscal - Tabela TIPI");
    EXPECT_EQ(q.FieldByName("CODIGO_NATUREZA_RECEITA").AsString(), "101");
    EXPECT_EQ(q.FieldByName("DESCRICAO_PIS_COFINS").AsString(), "Alíquota zero");
    EXPECT_EQ(q.FieldByName("DESC_OBSERVACAO_PIS_COFINS").AsString(), "Obs PJ");
    EXPECT_EQ(q.FieldByName("DESC_OBSERVACAO_PC_FISICA").AsString(), "Obs PF");
    // The stored 1.65 is shown with a decimal comma, so this compares the formatted text and not
    // the number.
    EXPECT_EQ(q.FieldByName("ALIQUOTA_PIS").DisplayText(), "1,65");
    EXPECT_EQ(q.FieldByName("ALIQUOTA_COFINS_FISICA").DisplayFormat(), "##0.00");
    // Moves from 901 to 902, so the checks above and below depend on the list returning the rows
    // in that order.
    q.Next();   // missing codes still list the classification (outer joins)
    EXPECT_EQ(q.FieldByName("DESCRICAO_REDUZIDA").AsString(), "Sem códigos");
    EXPECT_TRUE(q.FieldByName("DESCRICAO_PIS_COFINS").IsNull());

    // Title and width are joined into one string per column, so a single comparison fixes the
    // order, captions and widths of all columns, and a failure shows the whole layout.
    QStringList titles;
    for (const ui::TColumn& c : form.DBGrid1->Columns()) titles << c.Title + ":" + QString::number(c.Width);
    EXPECT_EQ(titles, QStringList({"Código:64", "Classificação:69", "NCM:80", "Descrição:541", "Código CEST:86"}));
    EXPECT_TRUE(form.B_Print->isHidden());
    EXPECT_TRUE(form.ToolButton5->isHidden() && form.ToolButton6->isHidden());
}

// The list only adds columns to the classifications, each joined on a key of its code table: the
// status line counts the classifications alone, and finds the list's own number of rows.
TEST_F(Lista, TheCountReadsTheClassificationsAloneAndFindsTheListsRows)
{
    // The new row uses nature 10 in both nature columns and shares observation 1 with 901. Codes
    // used more than once must not multiply the rows, so the expected total is 3.
    exec("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
         " id_natureza_receita_pis_cofins, id_natureza_receita_pc_fisica, id_observacao_pis_cofins) values (903, 'Outra', 300, '02', 10, 10, 1)");
    db::TQuery& list = *form.Q_Classificacao_Fiscal;
    // The callback tells the count builder which keys of a table are unique. A join on such a key
    // matches at most one row, so leaving it out cannot change the count.
    const QString counted = db::dialect::countStatement(list.SQL().Text(), [&](const QString& table) { return conn->uniqueKeys(table); });
    EXPECT_EQ(counted, QStringLiteral("select count(*) from KELBA_FIS.CLASSIFICACAO_FISCAL C"));
    db::TQuery count;
    count.SQL().SetText(counted);
    count.Open();
    // The list was loaded with two rows when the form was shown; closing and opening it runs the
    // query again so that it includes 903.
    list.Close();
    list.Open();
    EXPECT_EQ(count.Fields(0).AsInteger(), 3);
    EXPECT_EQ(list.RecordCount(), 3);
}

TEST_F(Lista, ClickingCodigoCestPutsTheEmptyCodesLastThenFirst)
{
    // Gives 901 the higher code and 903 the lower one, while 902 stays empty. The three rows then
    // have a distinct place in either direction, and id order alone cannot produce the expected
    // results.
    exec("update kelba_fis.classificacao_fiscal set codigo_cest = '02.001.00' where id_classificacao_fiscal = 901");
    exec("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
         " codigo_cest) values (903, 'Com CEST', 300, '0102', '01.001.00')");
    db::TQuery& q = *form.Q_Classificacao_Fiscal;
    // Walks the query from first to last and joins the ids. It moves the current record and leaves
    // it at the end.
    auto order = [&] {
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("ID_CLASSIFICACAO_FISCAL").AsString();
        return ids.join(',');
    };
    QHeaderView* titles = form.DBGrid1->horizontalHeader();
    auto clickCest = [&] {
        // Header views take mouse events on their viewport, so the click goes there, 5 pixels
        // inside the left edge of section 4. The assertion below makes sure that section is the
        // CEST column before anything is clicked.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(4) + 5, 5));
    };
    ASSERT_EQ(form.DBGrid1->Columns()[4].Title, "Código CEST");
    clickCest();
    EXPECT_EQ(order(), "903,901,902");   // ascending: the classification without CEST last
    clickCest();
    EXPECT_EQ(order(), "902,901,903");   // descending: first
}

TEST_F(Lista, ANewClassificationGetsItsDefaultsAndCancelLeavesAGap)
{
    db::TQuery& q = *form.Q_Classificacao_Fiscal;
    q.Append();
    // The id is already present right after Append, before any save. Its starting value is not
    // fixed, so the test only asks for a positive number and compares the next one with it.
    const int first = q.FieldByName("ID_CLASSIFICACAO_FISCAL").AsInteger();
    EXPECT_GT(first, 0);
    EXPECT_EQ(q.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger(), 1);
    for (const char* flag : {"ISENCAO_PIS_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS", "CREDITO_PRESUMIDO_PC_FISICA",
                             "ISENCAO_PIS_COFINS_FISICA", "METODO_AJUSTE_PIS_COFINS_A", "METODO_AJUSTE_PIS_COFINS_B",
                             "METODO_AJUSTE_PIS_COFINS_C", "POSSUI_EXCECAO_REGRA_DIFAL"})
        EXPECT_EQ(q.FieldByName(flag).AsString(), "0") << flag;
    EXPECT_EQ(q.FieldByName("FORMA_CALCULO_DIFAL").AsString(), "U");
    q.Cancel();
    q.Append();
    // Cancelling does not give the number back: if the first row got 5, the next gets 6. Ids may
    // therefore have gaps, and code must not expect them to be consecutive.
    EXPECT_EQ(q.FieldByName("ID_CLASSIFICACAO_FISCAL").AsInteger(), first + 1);
}

TEST_F(Lista, SaveChecksRefuseWhatTheRulesForbid)
{
    const QString ncmMissing = "Por favor informe o código NCM da Classificação Fiscal!";
    const QString ncmBad = "Código NCM inválido, é necessário informar 8 ou 2 digitos!";
    const QString cestBad = "Código CEST inválido, é necessário informar 7 digitos!";
    const QString naturezaPJ = "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS "
                               "informada. Por favor Verifique";
    const QString naturezaPF = "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de "
                               "PIS/COFINS(Consumidor Final/Pessoa Física) informada. Por favor Verifique";
    const QString datas = "ATENÇÃO: Data de vigência inicial maior que a data de vigência final. Por favor Verifique";
    // An invalid QTime with a valid date gives midnight, so the date cases differ by whole days.
    const QDateTime day(QDate(2025, 3, 10), QTime());
    // The cases run in order on one pending row, and each one first repairs what the previous one
    // broke. "CEST of 6 digits" sets a valid NCM, which "CEST of 8 digits" then relies on; "nature
    // of another situation" sets a seven-digit CEST and pairs nature 10, which belongs to '06',
    // with '07'. Moving or removing a case changes what the later ones test.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, QVariant>> values;
        QString message;
    } cases[] = {
        {"no NCM", {{"CODIGO_NCM", QVariant()}}, ncmMissing},
        {"NCM of 7 digits", {{"CODIGO_NCM", "0101.21.0"}}, ncmBad},
        {"NCM of 9 digits", {{"CODIGO_NCM", "010121000"}}, ncmBad},
        {"CEST of 6 digits", {{"CODIGO_NCM", "01012100"}, {"CODIGO_CEST", "01.001.0"}}, cestBad},
        {"CEST of 8 digits", {{"CODIGO_CEST", "01.001.000"}}, cestBad},
        {"nature of another situation", {{"CODIGO_CEST", "01.001.00"}, {"CODIGO_SITUACAO_PIS_COFINS", "07"},
                                         {"ID_NATUREZA_RECEITA_PIS_COFINS", 10}}, naturezaPJ},
        {"nature that no longer exists", {{"CODIGO_SITUACAO_PIS_COFINS", "06"}, {"ID_NATUREZA_RECEITA_PIS_COFINS", 99}}, naturezaPJ},
        {"natural-person nature", {{"ID_NATUREZA_RECEITA_PIS_COFINS", 10}, {"ID_NATUREZA_RECEITA_PC_FISICA", 10},
                                   {"CODIGO_SITUACAO_PC_FISICA", "07"}}, naturezaPF},
        {"end before start", {{"CODIGO_SITUACAO_PC_FISICA", "06"}, {"INICIO_VIGENCIA", day}, {"FIM_VIGENCIA", day.addDays(-1)}}, datas},
    };
    // Exactly one message is expected per case, so a second rule firing on the same row would fail
    // too. The state check confirms that a refusal keeps the row in Insert, which the next case
    // needs.
    for (const auto& c : cases) {
        EXPECT_EQ(post(c.values), QStringList{c.message}) << c.name;
        EXPECT_EQ(form.Q_Classificacao_Fiscal->State(), db::TDataSetState::Insert) << c.name;
    }
    // Equal dates pass, and so does a chapter NCM; the row is then in the cache to be applied.
    EXPECT_EQ(post({{"FIM_VIGENCIA", day}, {"CODIGO_NCM", "01"}, {"CODIGO_CLASSIFICACAO", 300}, {"DESCRICAO", "Nova"}}), QStringList{});
    // The accepted save raised no dialog, so the last one shown is still that of the date case.
    EXPECT_EQ(dialogs.shown().back().type, ui::mtError);
    db::TQuery& q = *form.Q_Classificacao_Fiscal;
    // The short description follows the typed one as soon as the row is posted, before anything is
    // written to the database or read again.
    EXPECT_EQ(q.FieldByName("DESCRICAO_REDUZIDA").AsString(), "Nova");
    // Posting only puts the row in the query's cache. ApplyUpdates writes it inside the
    // transaction, and CommitUpdates follows the database commit, so the cache is settled only
    // once the row is stored.
    database.StartTransaction();
    q.ApplyUpdates();
    database.Commit();
    q.CommitUpdates();
    // The CEST was typed several cases earlier and 'U' is the default set by Append, so this also
    // shows that values survive the refused saves and reach the table.
    EXPECT_EQ(scalar("select codigo_ncm || ' ' || codigo_cest || ' ' || forma_calculo_difal from kelba_fis.classificacao_fiscal"
                     " where codigo_classificacao = 300"),
              "01 01.001.00 U");
}

TEST_F(Lista, AnEmptyCestIsAcceptedAndDotsDoNotCount)
{
    // Eight digits remain once the dots of 0101.21.00 are left out. This save is accepted, so the
    // next call appends a second row instead of changing this one.
    EXPECT_EQ(post({{"CODIGO_NCM", "0101.21.00"}, {"CODIGO_CEST", ""}, {"CODIGO_CLASSIFICACAO", 301}}), QStringList{});
    EXPECT_EQ(post({{"CODIGO_NCM", "01012100"}, {"CODIGO_CEST", "0100100"}, {"CODIGO_CLASSIFICACAO", 302}}), QStringList{});
}

TEST_F(Lista, TheThreeToolsAreAvailable)
{
    for (ui::TToolButton* tool : {form.B_FundoCombatePobreza, form.btnCEST, form.btnNCM}) {
        EXPECT_FALSE(tool->isHidden());
        EXPECT_TRUE(tool->isEnabled());
    }
    EXPECT_EQ(form.B_FundoCombatePobreza->text(), "FCP - Fundo Combate Pobreza");
    EXPECT_EQ(form.btnCEST->toolTip(), "Corrigir Códigos CEST Divergentes");
}

// Ctrl+E anywhere in the list asks for a file and writes the list's columns and records to it; the
// command ends the list's menu. With ERP_SCREENSHOTS set to a folder, the save dialog and the menu
// are saved there as pictures.
TEST_F(Lista, CtrlEExportsTheListToTheFileChosen)
{
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    form.activateWindow();
    // Focus and shortcuts need an active window, so the test stops here if the window system does
    // not grant it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString path = dir.filePath("lista.csv");
    // The save dialog is modal and holds up the key press below until it closes. This callback
    // therefore has to be queued beforehand, and runs from the dialog's own event loop. If no file
    // dialog is open when it fires, it does nothing and opening the file fails instead.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            if (!folder.isEmpty()) dialog->grab().save(folder + "/ExportarPlanilha.png");
            dialog->selectFile(path);
            // QFileDialog makes accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();   // as the Save button does
        }
    });
    form.DBGrid1->setFocus();
    QTest::keyClick(form.DBGrid1, Qt::Key_E, Qt::ControlModifier);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, separates fields with semicolons and ends
    // lines with CRLF; an empty CEST leaves a trailing semicolon. The literal is split after \xBF
    // because the C of "Código" is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF" "Código;Classificação;NCM;Descrição;Código CEST\r\n"
                                         "901;100;0101.21.00;Cavalos reprodutores;\r\n902;200;01;Sem códigos;\r\n"));

    QWidget* cells = form.DBGrid1->viewport();
    // The event goes to the viewport, with the same point given in local and in global
    // coordinates. sendEvent returns only after handling, and the menu is looked up next, so the
    // menu has to open without blocking.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), cells->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(cells, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    if (!folder.isEmpty()) menu->grab().save(folder + "/MenuLista.png");
    EXPECT_EQ(menu->actions().first(), form.Novo1);
    EXPECT_EQ(menu->actions().last()->text(), "Exportar para planilha…");
    EXPECT_EQ(menu->actions().last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    menu->close();
}

// The list's texts in each language: column titles, tool captions and hints, menu items.
TEST_F(Lista, TheListSpeaksEachLanguage)
{
    // The fixture's form was built before this module existed, so a second form is created while
    // the global pointer is set. The pointer is cleared straight afterwards, yet the form must
    // still follow later language changes. Declared after the module, the form is also destroyed
    // before it.
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    TF_Classificacao_Fiscal lista(nullptr);
    DataModule_Library = nullptr;
    struct Language {
        int number;
        QStringList titles;
        QString fcp;
        QString cestHint;
        QString sair1;
    };
    // Portuguese comes last on purpose of coverage: its texts must come back after Spanish and
    // English, which a check made at the start could not show.
    const Language languages[] = {
        {2, {"Código", "Clasificación", "NCM", "Descripción", "Código CEST"}, "FCP - Fondo Combate Pobreza",
         "Corregir Códigos CEST Divergentes", "&Salir"},
        {3, {"Code", "Classification", "NCM", "Description", "CEST Code"}, "FCP - Poverty Fund", "Fix divergent CEST codes", "E&xit"},
        {1, {"Código", "Classificação", "NCM", "Descrição", "Código CEST"}, "FCP - Fundo Combate Pobreza",
         "Corrigir Códigos CEST Divergentes", "&Sair"},
    };
    for (const Language& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        QStringList titles;
        for (int i = 0; i < lista.DBGrid1->model()->columnCount(); ++i)
            titles << lista.DBGrid1->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(titles, l.titles) << "language " << l.number;
        EXPECT_EQ(lista.B_FundoCombatePobreza->text(), l.fcp);
        EXPECT_EQ(lista.btnCEST->toolTip(), l.cestHint);
        EXPECT_EQ(lista.Sair1->text(), l.sair1);
        // No title is cut, however narrow the screen made its column.
        for (int i = 0; i < titles.size(); ++i)
            EXPECT_GE(lista.DBGrid1->columnWidth(i), lista.DBGrid1->fontMetrics().horizontalAdvance(titles[i])) << titles[i].toStdString();
    }
}

// A refused save speaks the session's language, with the icon of its rule.
TEST_F(Lista, ARefusedSaveSpeaksTheSessionsLanguage)
{
    // The insert names no columns, so its values follow the table's column order. Both passes
    // below choose this situation without giving a nature.
    exec("insert into kelba_fis.situacao_tributaria_pis_cofins values ('09', 'Isenta de saída', 2, 0, 'S')");
    TDataModule_Library module(nullptr);
    // Here the form is older than the module, and the messages take their language when a check
    // fails. The pointer therefore stays set through all the saves and is cleared before the local
    // module goes away.
    DataModule_Library = &module;
    const struct {
        int language;
        QString cest;
        QString natureza;
    } languages[] = {
        {2, "¡Código CEST inválido, es necesario informar 7 dígitos!",
         "Para Situación Tributaria de PIS/Cofins de Salida \"Tributada con alícuota Cero\" o \"Exenta\" es obligatorio informar la "
         "Naturaleza de Ingreso No Tributado!"},
        {3, "Invalid CEST code: it must have 7 digits!",
         "For an output PIS/Cofins tax situation \"Taxed at zero rate\" or \"Exempt\" the nature of non-taxed revenue is required!"},
    };
    for (const auto& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.language);
        EXPECT_EQ(post({{"CODIGO_NCM", "01012100"}, {"CODIGO_CEST", "123"}}), QStringList{l.cest});
        EXPECT_EQ(dialogs.shown().back().type, ui::mtError);
        // This continues the row refused just above. Clearing the CEST removes that complaint and
        // the NCM stays valid, which leaves only the missing nature to report.
        EXPECT_EQ(post({{"CODIGO_CEST", QVariant()}, {"CODIGO_SITUACAO_PIS_COFINS", "09"}}), QStringList{l.natureza});
        EXPECT_EQ(dialogs.shown().back().type, ui::mtWarning);
        // Returns the query to Browse so that the next language starts on a new row, without
        // situation '09' left over from this one.
        form.Q_Classificacao_Fiscal->Cancel();
    }
    DataModule_Library = nullptr;
}

// Every button the table names has its glyph compiled in; the list's tool buttons show theirs above
// the caption.
TEST_F(Lista, TheButtonsCarryTheirGlyphs)
{
    for (const QString& name : Glyphs::ButtonNames()) {
        const QString resource = Glyphs::ResourceOf(name);
        // Existence alone is not enough: the next check also loads the resource, so an image that
        // cannot be turned into a pixmap fails as well.
        EXPECT_TRUE(QFile::exists(resource)) << name.toStdString() << " " << resource.toStdString();
        EXPECT_FALSE(QIcon(resource).pixmap(16, 16).isNull()) << name.toStdString();
    }
    for (ui::TToolButton* button : {form.B_Novo, form.B_Altera, form.B_Exclui, form.B_Filtro, form.B_Sair, form.B_FundoCombatePobreza,
                                    form.btnCEST, form.btnNCM}) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << button->objectName().toStdString();
    }
    // The least height that fits a 16-pixel glyph above one line of caption, with 5 and 3 pixels
    // added: a font 15 pixels high needs 39. Layout may settle only after further events, so the
    // check below waits up to a second, and prints the actual height if it fails.
    const int strip = 5 + 16 + form.B_Novo->fontMetrics().height() + 3;
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Panel_ToolBar->height() >= strip; }, 1000)) << form.Panel_ToolBar->height();
}

}  // namespace
