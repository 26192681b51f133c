// The change history as a clerk meets it: what the editor's saves leave, and the history screen
// opened from the list and the editor, over a big history, filtered and printed.
#include "EditorFixture.h"

#include "db/TDataSource.h"
#include "history/U_Historico_Alteracoes.h"
#include "host/U_Datamodule_Library.h"
#include "ui/languages/TsiLangDispatcher.h"
#include "report/Report.h"
#include "report/Texts.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TToolButton.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {

// Checks the change history from both sides: the rows that saves and deletions leave in the
// history table, and the window that reads them back, filters, prints and translates them.
// Construction records the highest history id and escritas() reads just what came after it, so a
// test with several steps moves that mark forward. The window is reached by a click, with
// naJanela() finding, checking and closing it, or is built directly with an id and a caption.
class Historico : public Editor {
protected:
    // Editor is constructed first, so history rows its setup wrote have ids at or below this mark;
    // nvl turns an empty table into 0.
    Historico() { visto_ = scalar("select nvl(max(id_historico), 0) from kelba_fis.classificacao_fiscal_hist").toLongLong(); }

    // "TABLE|COLUMN|OLD|NEW|ACTION" of the rows written since the fixture, sorted.
    QStringList escritas()
    {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("select tabela, coluna, valor_antigo, valor_novo, acao, usuario "
                                       "from kelba_fis.classificacao_fiscal_hist where id_historico > :visto"));
        q.ParamByName(QStringLiteral("visto")).SetAsFloat(double(visto_));
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList cells;
            // NULL becomes a dash so that it cannot be mistaken for empty text: a deleted column
            // reads OLD|-|D. The user comes last, as the sixth cell.
            for (int i = 0; i < q.FieldCount(); ++i) cells << (q.Fields(i).IsNull() ? QStringLiteral("-") : q.Fields(i).AsString());
            rows << cells.join(QLatin1Char('|'));
        }
        // The query asks for no order, so sorting makes the result repeatable; expected lists must
        // be written sorted too, ALIQUOTA_IPI ahead of DESCRICAO.
        rows.sort();
        return rows;
    }

    // The rows the screen shows, as "COLUMN|OLD|NEW|ACTION", in the screen's order.
    static QStringList mostradas(TF_Historico_Alteracoes& tela)
    {
        QStringList rows;
        // This is the window's own query, not a copy, so the walk moves its cursor and leaves it
        // at the end.
        db::TQuery& q = *tela.Q_Historico;
        for (q.First(); !q.Eof(); q.Next())
            rows << QStringList{q.FieldByName("COLUNA").AsString(), q.FieldByName("VALOR_ANTIGO").AsString(),
                                q.FieldByName("VALOR_NOVO").AsString(), q.FieldByName("ACAO").AsString()}
                        .join(QLatin1Char('|'));
        return rows;
    }

    // A history row written straight into the table, as an old one would stand there.
    void historia(int id, const char* coluna, const char* usuario, const char* quando, const char* novo)
    {
        db::TQuery q;
        // One id fills the key, the classification id and the code alike, and the old value is
        // left out, so these rows show an empty old cell, as in ALIQUOTA_IPI||6|U.
        q.SQL().SetText(QStringLiteral(
            "insert into kelba_fis.classificacao_fiscal_hist (tabela, chave, id_classificacao_fiscal, codigo_classificacao, coluna, "
            "valor_novo, acao, usuario, data_hora) values ('CLASSIFICACAO_FISCAL', :id, :id, :id, :coluna, :novo, 'U', :usuario, "
            "TO_DATE(:quando, 'DD/MM/YYYY HH24:MI:SS'))"));
        q.ParamByName("id").SetAsFloat(id);
        q.ParamByName("coluna").SetAsString(QString::fromLatin1(coluna));
        q.ParamByName("novo").SetAsString(QString::fromUtf8(novo));
        q.ParamByName("usuario").SetAsString(QString::fromLatin1(usuario));
        q.ParamByName("quando").SetAsString(QString::fromLatin1(quando));
        q.ExecSQL();
    }

    // The history window a click opens, looked at by `check` and closed.
    void naJanela(const std::function<void()>& clique, const std::function<void(TF_Historico_Alteracoes&)>& check)
    {
        bool vista = false;
        auto procura = std::make_shared<std::function<void()>>();
        *procura = [&, procura] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* tela = qobject_cast<TF_Historico_Alteracoes*>(w); tela && tela->isVisible()) {
                    vista = true;
                    // An ASSERT that fails inside check returns from check alone, so the window is
                    // still closed below and the click can come back.
                    check(*tela);
                    tela->SetModalResult(ui::mrCancel);
                    return;
                }
            QTimer::singleShot(10, *procura);   // not up yet
        };
        // Queued before the click, because a click that opens a modal window returns only after
        // that window closes; the search then runs inside the window's own event loop.
        QTimer::singleShot(0, *procura);
        clique();
        EXPECT_TRUE(vista);
    }

    qlonglong visto_ = 0;
};

// The editor's saves, each path with the rows it leaves; a save the database refuses leaves none.
TEST_F(Historico, TheEditorsSavesLeaveTheirRowsARefusedOneNone)
{
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        type(editor->DBMemo1, "Cavalos de corrida");
        type(editor->DBNumEdit1, "6");
        leaveTo(editor->DBEdit2);
        click(editor->B_Grava);
    }});
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(escritas(), QStringList({"CLASSIFICACAO_FISCAL|ALIQUOTA_IPI|5|6|U|MARIA",
                                       "CLASSIFICACAO_FISCAL|DESCRICAO|Cavalos reprodutores|Cavalos de corrida|U|MARIA"}));

    // Moves the mark past the two rows just checked, so that the refused save is judged by an
    // empty list.
    visto_ = scalar("select max(id_historico) from kelba_fis.classificacao_fiscal_hist").toLongLong();
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        type(editor->DBNumEdit1, "99");   // the demo's accounting check refuses it
        leaveTo(editor->DBEdit2);
        click(editor->B_Grava);
        EXPECT_EQ(errors.size(), 1);
        dialogs.Answer(ui::mrNo);   // leaves without saving
        click(editor->B_Sair);
    }});
    EXPECT_EQ(escritas(), QStringList());

    dialogs.Answer(ui::mrYes);
    lista->B_Exclui->click();
    settle();
    const QStringList apagadas = escritas();
    // The deletion is recorded column by column, old value kept and new one NULL. The description
    // is the text saved above, not the fixture's Cavalos reprodutores.
    EXPECT_TRUE(apagadas.contains("CLASSIFICACAO_FISCAL|CODIGO_CLASSIFICACAO|100|-|D|MARIA")) << apagadas.join('\n').toStdString();
    EXPECT_TRUE(apagadas.contains("CLASSIFICACAO_FISCAL|DESCRICAO|Cavalos de corrida|-|D|MARIA")) << apagadas.join('\n').toStdString();
}

// From the list's button: the current classification's changes, newest first, old and new side by
// side, the window saying what it shows; from its menu: every classification's.
TEST_F(Historico, TheListOpensItForTheCurrentClassificationOrForAll)
{
    // Later than the fixture's own rows, so that they come first.
    historia(901, "ALIQUOTA_IPI", "MARIA", "01/02/2099 10:00:00", "6");
    historia(902, "DESCRICAO", "JOAO", "02/02/2099 10:00:00", "Café torrado");
    historia(901, "CODIGO_CEST", "JOAO", "03/02/2099 10:00:00", "0100100");
    show();
    locate(901);
    naJanela([&] { lista->B_Historico->click(); }, [&](TF_Historico_Alteracoes& tela) {
        EXPECT_EQ(tela.windowTitle(), "Histórico de Alterações");
        EXPECT_EQ(tela.lblMostra->text(), "Alterações da Classificação Fiscal 100 - Cavalos reprodutores, as mais recentes primeiro");
        const QStringList rows = mostradas(tela);
        ASSERT_GE(rows.size(), 2);
        // Rows of 03/02 and 01/02 come in that order, and the one of 02/02 in between is missing
        // because it belongs to 902. Only the top two are compared, as the fixture's own rows may
        // follow.
        EXPECT_EQ(rows.mid(0, 2), QStringList({"CODIGO_CEST||0100100|U", "ALIQUOTA_IPI||6|U"}));
        for (tela.Q_Historico->First(); !tela.Q_Historico->Eof(); tela.Q_Historico->Next())
            EXPECT_EQ(tela.Q_Historico->FieldByName("ID_CLASSIFICACAO_FISCAL").AsInteger(), 901);
    });
    naJanela([&] { lista->HistoricoTodas1->Click(); }, [&](TF_Historico_Alteracoes& tela) {
        EXPECT_EQ(tela.lblMostra->text(), "Alterações de todas as Classificações Fiscais, as mais recentes primeiro");
        EXPECT_EQ(mostradas(tela).mid(0, 3), QStringList({"CODIGO_CEST||0100100|U", "DESCRICAO||Café torrado|U", "ALIQUOTA_IPI||6|U"}));
    });
    locate(902);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        naJanela([&] { editor->B_Historico->click(); }, [&](TF_Historico_Alteracoes& tela) {
            EXPECT_EQ(tela.lblMostra->text(), "Alterações da Classificação Fiscal 200 - Café, as mais recentes primeiro");
            EXPECT_EQ(mostradas(tela).value(0), "DESCRICAO||Café torrado|U");
        });
    }});
}

// The filters: a period of whole days, a user whatever the case, a column; all of them together.
TEST_F(Historico, FiltersByPeriodUserAndColumn)
{
    exec("delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901");   // rows of other kinds beside ours
    // The times sit one second before and exactly on the midnights around February: a period from
    // the 1st to the 28th has to take 6, 0100100 and 7 and leave out 5 and 8.
    historia(7, "ALIQUOTA_IPI", "MARIA", "31/01/2025 23:59:59", "5");
    historia(7, "ALIQUOTA_IPI", "JOAO", "01/02/2025 00:00:00", "6");
    historia(7, "CODIGO_CEST", "MARIA", "15/02/2025 12:00:00", "0100100");
    historia(7, "ALIQUOTA_IPI", "MARIA", "28/02/2025 23:59:59", "7");
    historia(7, "ALIQUOTA_IPI", "MARIA", "01/03/2025 00:00:00", "8");
    TF_Historico_Alteracoes tela(nullptr, 7, "70");
    struct Caso {
        QDate de, ate;
        const char* usuario;
        const char* coluna;
        QStringList novos;
    };
    // An invalid date leaves that end of the period open, which the loop expresses by the edit's
    // minimum date. In the combined case 5 and 8 fall outside February, 6 is JOAO's and 0100100
    // belongs to another column, which leaves 7.
    const Caso casos[] = {
        {{}, {}, "", "", {"8", "7", "0100100", "6", "5"}},
        {{2025, 2, 1}, {2025, 2, 28}, "", "", {"7", "0100100", "6"}},
        {{2025, 2, 1}, {}, "", "", {"8", "7", "0100100", "6"}},
        {{}, {2025, 1, 31}, "", "", {"5"}},
        {{}, {}, "maria", "", {"8", "7", "0100100", "5"}},
        {{}, {}, "", "codigo_cest", {"0100100"}},
        {{2025, 2, 1}, {2025, 2, 28}, "Maria", "ALIQUOTA_IPI", {"7"}},
        {{}, {}, "PEDRO", "", {}},
    };
    // One window serves every case, so each round sets all four fields; a field left alone would
    // carry the previous case's filter along.
    for (const Caso& c : casos) {
        tela.edtDataInicial->setDate(c.de.isValid() ? c.de : tela.edtDataInicial->minimumDate());
        tela.edtDataFinal->setDate(c.ate.isValid() ? c.ate : tela.edtDataFinal->minimumDate());
        tela.edtUsuario->setText(QString::fromLatin1(c.usuario));
        tela.edtColuna->setText(QString::fromLatin1(c.coluna));
        tela.B_Filtro->click();
        QStringList novos;
        // The third cell is the new value, which is different in each row written above and so
        // identifies it: ALIQUOTA_IPI||6|U gives 6.
        for (const QString& r : mostradas(tela)) novos << r.section('|', 2, 2);
        EXPECT_EQ(novos, c.novos) << c.de.toString().toStdString() << " " << c.ate.toString().toStdString() << " " << c.usuario << " "
                                  << c.coluna;
    }
}

// A history of many rows opens with its first page: the rest is read only as the grid goes on.
TEST_F(Historico, OpensOnABigHistoryWithoutReadingItAll)
{
    // Rows are one minute apart and carry their own number as new value, so the newest holds
    // 200000. Their ids are the number modulo 10, giving each classification 20000 rows, well
    // beyond the 5000 allowed below.
    const int linhas = 200000;
    // execNative takes the engine's own SQL, hence two statements for the same rows: a recursive
    // query on SQLite, generate_series on the server engine.
    if (host.sqlite())
        conn->execNative(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO \"kelba_fis.classificacao_fiscal_hist\" (tabela, chave, id_classificacao_fiscal, coluna, valor_novo, acao, data_hora) "
            "SELECT 'CLASSIFICACAO_FISCAL', i % 10, i % 10, 'ALIQUOTA_IPI', i, 'U', "
            "strftime('%Y-%m-%d %H:%M:%S', '2090-01-01', '+' || i || ' minutes') FROM n")
                             .arg(linhas));
    else
        conn->execNative(QStringLiteral(
            "insert into kelba_fis.classificacao_fiscal_hist (tabela, chave, id_classificacao_fiscal, coluna, valor_novo, acao, data_hora) "
            "select 'CLASSIFICACAO_FISCAL', i % 10, i % 10, 'ALIQUOTA_IPI', i, 'U', timestamp '2090-01-01' + i * interval '1 minute' "
            "from generate_series(1, %1) i")
                             .arg(linhas));
    // A null id opens the history of every classification, 7 just its own; the highest number up
    // to 200000 that ends in 7 is 199997.
    for (const QVariant& id : {QVariant(), QVariant(7)}) {
        TF_Historico_Alteracoes tela(nullptr, id, "70");
        tela.Show();
        settle();
        EXPECT_FALSE(tela.Q_Historico->AllFetched());
        EXPECT_LT(tela.Q_Historico->LoadedCount(), 5000);
        tela.Q_Historico->First();
        EXPECT_EQ(tela.Q_Historico->FieldByName("VALOR_NOVO").AsString(), id.isNull() ? QString::number(linhas) : "199997");
        tela.hide();
    }
}

// The filter is applied by calling Filtra() directly; the export is judged by its return value and
// the file's signature, and the printed rows themselves are not read.
TEST_F(Historico, PrintsTheRowsShown)
{
    historia(901, "ALIQUOTA_IPI", "MARIA", "01/02/2025 10:00:00", "6");
    historia(901, "CODIGO_CEST", "JOAO", "03/02/2025 10:00:00", "0100100");
    TF_Historico_Alteracoes tela(nullptr, 901, "100 - Cavalos reprodutores");
    tela.edtUsuario->setText("JOAO");
    tela.Filtra();
    const QString pdf = dir.filePath("historico.pdf");
    ASSERT_EQ(tela.Relatorio->ExportToPdf(pdf), 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_EQ(tela.pplbMostra->Caption, "Alterações da Classificação Fiscal 100 - Cavalos reprodutores, as mais recentes primeiro");
}

// Switches the language while the window is already built, so the texts have to change in place
// rather than at construction.
TEST_F(Historico, SpeaksEachLanguage)
{
    historia(901, "ALIQUOTA_IPI", "MARIA", "01/02/2099 10:00:00", "6");
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    TF_Historico_Alteracoes tela(nullptr, 901, "100 - Cavalos reprodutores");
    struct Language {
        int number;
        const char* name;
        QString titulo, filtro, anterior, mostra;
    };
    // Portuguese stands last, so the run also covers going back to it from another language.
    const Language languages[] = {
        {2, "es", "Historial de Cambios", "&Filtro", "Valor Anterior",
         "Cambios de la Clasificación Fiscal 100 - Cavalos reprodutores, los más recientes primero"},
        {3, "en", "Change History", "&Filter", "Old Value", "Changes of tax classification 100 - Cavalos reprodutores, newest first"},
        {1, "pt", "Histórico de Alterações", "&Filtro", "Valor Anterior",
         "Alterações da Classificação Fiscal 100 - Cavalos reprodutores, as mais recentes primeiro"},
    };
    // Setting ERP_SCREENSHOTS to a folder makes each round save a picture named after the window
    // and the language; otherwise the round ends after the checks.
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    for (const Language& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        EXPECT_EQ(tela.windowTitle(), l.titulo);
        EXPECT_EQ(tela.B_Filtro->text(), l.filtro);
        EXPECT_EQ(tela.DBGrid1->model()->headerData(6, Qt::Horizontal).toString(), l.anterior);
        EXPECT_EQ(tela.lblMostra->text(), l.mostra);
        if (folder.isEmpty()) continue;
        tela.show();
        QCoreApplication::processEvents();
        tela.grab().save(QString("%1/%2_%3.png").arg(folder, tela.objectName(), l.name));
        tela.hide();
    }
    // Cleared because module is about to be destroyed and the global would outlive it.
    DataModule_Library = nullptr;
}

}  // namespace
