#pragma once
// The classification editor under a clerk's hands: the list and its editor over a small fixture
// (situations, natures, observations, customers, CEST codes, two classifications), modal windows
// driven step by step, and the keys and clicks a user makes.
#include "PluginFixture.h"

#include "Services.h"
#include "db/sqlite/Connection.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe.h"
#include "host/RotinasBanco.h"
#include "search/C_PesquisaGlobal2.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBMemo.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/controls/TDBRadioGroup.h"
#include "ui/controls/TDBText.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class Editor : public PluginTest {
protected:
    Editor()
    {
        for (const char* sql : {
                 "insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao, tributado_aliquota_zero)"
                 " values ('50', 'Saída tributada', 1, 0)",
                 "insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao, tributado_aliquota_zero)"
                 " values ('51', 'Saída isenta', 2, 0)",
                 "insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao, tributado_aliquota_zero)"
                 " values ('52', 'Tipo livre', null, 0)",
                 "insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao, tributado_aliquota_zero)"
                 " values ('53', 'Tributada alíquota zero', 1, 1)",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('01', 'Tributável', 1, 0, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('06', 'Alíquota zero', 1, 1, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('07', 'Isenta', 2, 0, 'S')",
                 "insert into kelba_fis.situacao_tributaria_pis_cofins values ('70', 'Entrada isenta', 2, 0, 'E')",
                 "insert into kelba_fis.natureza_receita_pis_cofins values (10, '101', 'Natureza da 06', null, '06')",
                 "insert into kelba_fis.natureza_receita_pis_cofins values (11, '201', 'Natureza da 07', null, '07')",
                 "insert into kelba_fis.observacao_pis_cofins values (1, 'Observação um')",
                 "insert into kelba_fin.cliente (codigo_cliente, razao_social) values (1, 'Haras Boa Vista')",
                 "insert into kelba_fin.cliente (codigo_cliente, razao_social) values (2, 'Cocheira O''Neil')",
                 "insert into kelba_fis.cest values (1, '0100100', 'Cavalos exatos', null)",
                 "insert into kelba_fis.cest values (2, '0100200', 'Animais do capítulo', null)",
                 "insert into kelba_fis.cest values (3, '0900900', 'Outra coisa', null)",
                 "insert into kelba_fis.cest_ncm_permitido values (1, '0101.21.00', 0)",
                 "insert into kelba_fis.cest_ncm_permitido values (2, '0101', 1)",
                 "insert into kelba_fis.cest_ncm_permitido values (3, '0901.11.00', 0)",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
                 " codigo_situacao_ipi, codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins)"
                 " values (901, 'Cavalos reprodutores', 100, '0101.21.00', '50', 1, 5, '01', 1.65, 7.6)",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
                 " values (902, 'Café', 200, '09011100')",
                 "insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('M1', 'Café em grão', 902)"})
            exec(sql);
        exec("BEGIN kelba.pkg_kelba.set_usuario('MARIA'); kelba.pkg_kelba.set_tela('F_CLASSIFICACAO_FISCAL'); END;");
        ui::Application().OnException = [this](const std::exception& e) { errors << ui::ExceptionMessage(e); };
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2(nullptr, ui::TBuild::OnFirstUse);   // as the library makes it
        lista = std::make_unique<TF_Classificacao_Fiscal>(nullptr);
        editor = lista->F_Classificacao_Fiscal_Detalhe;
    }
    ~Editor() override
    {
        lista.reset();
        delete F_PesquisaGlobal2;
        F_PesquisaGlobal2 = nullptr;
    }

    void show()
    {
        lista->Show();
        QApplication::setActiveWindow(lista.get());
    }

    // Opens a modal window with `open` and runs `steps` in it once it is up, each step after the
    // window has handled the one before (a step that closes the window is answered by the window's
    // closing step before the next runs). Whatever the steps leave open is cancelled afterwards, so
    // that a failing test never hangs.
    struct Steps : std::enable_shared_from_this<Steps> {
        ui::TForm* window;
        std::deque<std::function<void()>> queue;
        bool started = false;
        bool finished = false;   // the display ended; a later one of the same window is not ours
        void run()
        {
            if (finished) return;
            if (!window->isVisible()) {
                if (!started) QTimer::singleShot(5, [self = shared_from_this()] { self->run(); });
                return;   // closed by a step
            }
            started = true;
            if (queue.empty()) {
                if (auto* detail = dynamic_cast<TF_DetailGrid2*>(window); detail && detail->MainTable) detail->MainTable->Cancel();
                window->SetModalResult(ui::mrCancel);
                return;
            }
            std::function<void()> step = std::move(queue.front());
            queue.pop_front();
            QApplication::setActiveWindow(window);
            step();
            QTimer::singleShot(0, [self = shared_from_this()] { self->run(); });
        }
    };
    void inModal(ui::TForm* window, const std::function<void()>& open, std::initializer_list<std::function<void()>> steps)
    {
        auto runner = std::make_shared<Steps>();
        runner->window = window;
        runner->queue.assign(steps.begin(), steps.end());
        QTimer::singleShot(0, [runner] { runner->run(); });
        open();
        runner->finished = true;
    }
    void inEditor(const std::function<void()>& open, std::initializer_list<std::function<void()>> steps) { inModal(editor, open, steps); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Types into a control as a user does: focus, keys.
    static void type(QWidget* control, const QString& text)
    {
        control->setFocus();
        settle();
        if (auto* line = qobject_cast<QLineEdit*>(control)) line->selectAll();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->selectAll();
        QTest::keyClicks(control, text);
    }
    // Leaves the focused control for another one, so that its exit step runs.
    static void leaveTo(QWidget* next)
    {
        next->setFocus();
        settle();
    }
    static void click(ui::TSpeedButton* button)
    {
        button->click();
        settle();
    }

    // The columns of the first row a statement returns, as the screens write them, joined by "|".
    QString row(const QString& sql)
    {
        db::TQuery q;
        q.SQL().SetText(sql);
        q.Open();
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i) values << q.Fields(i).AsString();
        return values.join('|');
    }
    // The session's replication mode (1 on, 0 off), wherever the engine keeps it.
    int modoReplicacao()
    {
        if (auto* file = dynamic_cast<db::sqlite::Connection*>(conn.get()))
            return file->sessionValue(hostdb::session::replication).toInt();
        return scalar("select nvl(kelba.valor_sessao('kelba.replicacao'), 0) from dual").toInt();
    }
    QVariant field(const char* name) const { return lista->Q_Classificacao_Fiscal->FieldByName(name).AsVariant(); }
    void locate(int id) { ASSERT_TRUE(lista->Q_Classificacao_Fiscal->Locate({"ID_CLASSIFICACAO_FISCAL"}, {id})); }
    QStringList newDialogs(size_t before) const { return dialogs.texts().mid(qsizetype(before)); }
    // The values the open search binds, as texts: a lookup pastes none into its statement.
    static QStringList vinculados()
    {
        QStringList values;
        for (int i = 0; i < F_PesquisaGlobal2->Query->Params().Count(); ++i) values << F_PesquisaGlobal2->Query->Params().Items(i).AsString();
        return values;
    }

    QStringList errors;
    std::unique_ptr<TF_Classificacao_Fiscal> lista;
    TF_Classificacao_Fiscal_Detalhe* editor = nullptr;
};
