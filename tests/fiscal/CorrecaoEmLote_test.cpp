// The run shared by the CEST and NCM tools over a list of five rows: each marked row committed by
// itself, a row the database refuses in the middle, the replication mode, the user's messages.
#include "FalhaSimulada.h"
#include "PluginFixture.h"

#include "Services.h"
#include "db/Statement.h"
#include "fiscal/tools/CorrecaoEmLote.h"
#include "fiscal/tools/RodapeMarcacao.h"

namespace {

class Lote : public PluginTest {
protected:
    Lote()
    {
        seed("CREATE TABLE \"kelba_fis.lote\"(id NUMBER PRIMARY KEY, nome VARCHAR2(20), aplicar NUMBER)");
        seed("INSERT INTO \"kelba_fis.lote\" VALUES (1, 'antes', 1), (2, 'antes', 0), (3, 'antes', 1), (4, 'antes', 1), (5, 'antes', 1)");
        contaDesligamentos();
        lista.SQL().SetText(QStringLiteral("select id, nome, aplicar from kelba_fis.lote order by id"));
        lista.Open();
        // The block leaves the replication mode on: what the run itself switches off shows alone.
        comando.SQL().SetLines({"begin", "  kelba.pkg_rpl.enable_replication_mode;", "  update kelba_fis.lote set nome = 'feito' where id = :id;",
                                "  commit;", "end;"});
    }

    // Counts every call of the procedure that switches the replication mode off.
    void contaDesligamentos()
    {
        if (auto* file = host.sqlite()) {
            file->createFunction(QStringLiteral("kelba.pkg_rpl.disable_replication_mode"), 0, [this](db::sqlite::Connection& c, const QVariantList&) {
                ++desligamentosNoArquivo;
                c.setSessionValue(hostdb::session::replication, 0);
                return QVariant();
            });
            return;
        }
        conn->execNative(QStringLiteral("CREATE TABLE kelba_fis.desligamento (n integer)"));
        conn->execNative(QStringLiteral("CREATE OR REPLACE FUNCTION kelba.pkg_rpl__disable_replication_mode() RETURNS void LANGUAGE sql AS "
                                        "$$ insert into kelba_fis.desligamento values (1); select set_config('kelba.replicacao', '0', false) $$"));
    }
    int desligamentos() { return host.sqlite() ? desligamentosNoArquivo : scalar("select count(*) from kelba_fis.desligamento").toInt(); }
    int modoReplicacao()
    {
        if (auto* file = host.sqlite()) return file->sessionValue(hostdb::session::replication).toInt();
        return scalar("select nvl(kelba.valor_sessao('kelba.replicacao'), 0) from dual").toInt();
    }
    // The rows done as another desktop reads them: only what was committed.
    QString feitosParaOutro()
    {
        db::Statement feitos = outro->prepare(QStringLiteral("select id from kelba_fis.lote where nome = 'feito' order by id"));
        QStringList ids;
        const auto rows = feitos.query();
        for (int row = 0; row < rows.rowCount(); ++row) ids << rows.at(row, 0).toString();
        return ids.join(',');
    }
    QString nomes()
    {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("select id, nome from kelba_fis.lote order by id"));
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next()) rows << q.Fields(0).AsString() + q.Fields(1).AsString();
        return rows.join(',');
    }

    bool aplica(const std::function<void(db::TQuery&)>& depois = {})
    {
        CorrecaoEmLote lote(rodape, [this](bool travada) { travas << travada; }, [] {});
        return lote.Aplica(lista, QStringLiteral("APLICAR"), {QStringLiteral("Aplica?"), QStringLiteral("Pronto"), QStringLiteral("Falhou")},
                           [&](db::TQuery& linha) {
                               comando.ParamByName(QStringLiteral("id")).SetAsFloat(linha.FieldByName(QStringLiteral("ID")).AsFloat());
                               vistos << QStringLiteral("%1:%2").arg(linha.FieldByName(QStringLiteral("ID")).AsString(), feitosParaOutro());
                               comando.ExecSQL();
                               if (depois) depois(linha);
                           });
    }

    int desligamentosNoArquivo = 0;
    std::unique_ptr<db::Connection> outro = host.open();
    RodapeMarcacao rodape{nullptr, [](const QString&) {}};
    db::TQuery lista{nullptr, QStringLiteral("Q_Lote")};
    db::TQuery comando{nullptr, QStringLiteral("Q_Corrige")};
    QList<bool> travas;
    QStringList vistos;   // each marked row as the run reaches it, with the rows another desktop already sees done
};

// Row 4 is refused: rows 1 and 3 were committed each by itself before it (another desktop saw them
// as the run went on), row 5 is never reached; the replication mode its block switched on is
// switched off once; the user is told once, the error goes on, the window is unlocked.
TEST_F(Lote, ARowRefusedInTheMiddleStopsTheRunAfterTheRowsCommittedBeforeIt)
{
    FalhaSimulada(*conn, "kelba_fis.lote", "UPDATE", "NEW.ID = 4", "falha simulada no 4");
    dialogs.Answer(ui::mrYes);
    QString erro;
    try {
        aplica();
    } catch (const db::EDatabaseError& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.contains("falha simulada no 4")) << erro.toStdString();
    EXPECT_EQ(vistos, QStringList({"1:", "3:1", "4:1,3"}));
    EXPECT_EQ(feitosParaOutro(), "1,3");
    EXPECT_EQ(nomes(), "1feito,2antes,3feito,4antes,5antes");
    EXPECT_EQ(desligamentos(), 1);
    EXPECT_EQ(modoReplicacao(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList({"Aplica?", "Falhou"}));
    EXPECT_EQ(dialogs.shown()[1].type, ui::mtWarning);
    EXPECT_EQ(travas, QList<bool>({true, false}));
    EXPECT_FALSE(database.InTransaction());
}

// A run that ends well, one that the user declines, and one that a row's silent abort stops: only a
// failure switches the replication mode off or warns.
TEST_F(Lote, OnlyAFailureSwitchesTheReplicationOffOrWarns)
{
    const struct {
        const char* caso;
        int resposta;
        bool abortaNo3;
        bool aplicou;
        QString nomes;
        QStringList mensagens;
        int modo;
    } casos[] = {
        {"ends well", ui::mrYes, false, true, "1feito,2antes,3feito,4feito,5feito", {"Aplica?", "Pronto"}, 1},
        {"declined", ui::mrNo, false, false, "1antes,2antes,3antes,4antes,5antes", {"Aplica?"}, 0},
        {"aborted", ui::mrYes, true, false, "1feito,2antes,3feito,4antes,5antes", {"Aplica?"}, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        exec("update kelba_fis.lote set nome = 'antes'");
        exec("begin kelba.pkg_rpl.disable_replication_mode; end;");
        travas.clear();
        const int antes = desligamentos();
        const qsizetype mostradas = dialogs.texts().size();
        dialogs.Answer(caso.resposta);
        bool aplicou = false;
        try {
            aplicou = aplica([&](db::TQuery& linha) {
                if (caso.abortaNo3 && linha.FieldByName(QStringLiteral("ID")).AsInteger() == 3) ui::Abort();
            });
        } catch (const db::EAbort&) {
        }
        EXPECT_EQ(aplicou, caso.aplicou);
        EXPECT_EQ(nomes(), caso.nomes);
        EXPECT_EQ(dialogs.texts().mid(mostradas), caso.mensagens);
        EXPECT_EQ(desligamentos() - antes, caso.abortaNo3 ? 1 : 0);
        EXPECT_EQ(modoReplicacao(), caso.modo);
        EXPECT_EQ(travas, caso.resposta == ui::mrYes ? QList<bool>({true, false}) : QList<bool>());
        EXPECT_FALSE(database.InTransaction());
    }
}

}  // namespace
