#pragma once
// What the record editor tests share: a tiny editor on either base (an edit box, a memo and a grid
// over one table), the table behind a cached-updates query with a value the database refuses to
// store and a row it refuses to delete, and a user working on screen F_TESTE.
#include "PluginFixture.h"

#include "db/TDataSource.h"
#include "db/TUpdateSQL.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBMemo.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TDBGrid.h"

#include <QLayout>
#include <QTest>
#include <QTimer>

template <class Base>
class TF_Teste : public Base {
public:
    explicit TF_Teste(db::TDataSource* source) : Base(nullptr, "F_Teste")
    {
        DBEdit1 = new ui::TDBEdit(this->ClientArea(), "DBEdit1");
        DBEdit1->SetDataSource(source);
        DBEdit1->SetDataField("DESCRICAO");
        DBMemo1 = new ui::TDBMemo(this->ClientArea(), "DBMemo1");
        DBMemo1->SetDataSource(source);
        DBMemo1->SetDataField("OBS");
        DBGrid1 = new ui::TDBGrid(this->ClientArea(), "DBGrid1");
        DBGrid1->SetDataSource(source);
        for (QWidget* control : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBMemo1), static_cast<QWidget*>(DBGrid1)})
            this->ClientArea()->layout()->addWidget(control);
        this->OnShow = [this](QObject* sender) {
            this->FormShow(sender);
            ++shows;
        };
        this->FirstTabField = DBEdit1;
    }

    // The names of the enabled buttons and menu items, as the view-only switch sees them.
    QStringList enabledCommands() const
    {
        QStringList names;
        for (QObject* c : this->Components()) {
            const QString className = ui::ClassName(c);
            if (className == "TSpeedButton" && static_cast<QWidget*>(c)->isEnabled()) names << c->objectName();
            if (className == "TMenuItem" && static_cast<QAction*>(c)->isEnabled()) names << c->objectName();
        }
        return names;
    }

    ui::TDBEdit* DBEdit1;
    ui::TDBMemo* DBMemo1;
    ui::TDBGrid* DBGrid1;
    int shows = 0;
};

class DetailTest : public PluginTest {
protected:
    DetailTest()
    {
        seed("CREATE TABLE \"kelba_fis.teste\"(ID NUMBER PRIMARY KEY, DESCRICAO VARCHAR2(50) CHECK (DESCRICAO <> 'RECUSADA'),"
             " OBS VARCHAR2(200))");
        seed("INSERT INTO \"kelba_fis.teste\" VALUES (1, 'um', NULL), (2, 'dois', NULL), (3, 'três', NULL)");
        // Row 3 is in use: the file raises what a child row's foreign key raises; the server has a
        // real child row (it has no RAISE in triggers).
        if (host.sqlite())
            seed("CREATE TRIGGER teste_em_uso BEFORE DELETE ON \"kelba_fis.teste\" WHEN old.ID = 3"
                 " BEGIN SELECT RAISE(ABORT, 'ORA-02292: restrição de integridade violada - registro filho localizado'); END");
        else
            seed("CREATE TABLE kelba_fis.teste_filho(id_teste numeric REFERENCES kelba_fis.teste(id));"
                 " INSERT INTO kelba_fis.teste_filho VALUES (3)");
        exec("BEGIN kelba.pkg_kelba.set_usuario('MARIA'); kelba.pkg_kelba.set_tela('F_TESTE'); END;");

        query.SQL().SetLines({"select ID, DESCRICAO, OBS", "  from kelba_fis.teste"});
        query.CachedUpdates = true;
        update.ModifySQL.SetText("update kelba_fis.teste set descricao = :DESCRICAO, obs = :OBS where id = :OLD_ID");
        update.InsertSQL.SetText("insert into kelba_fis.teste (id, descricao, obs) values (:ID, :DESCRICAO, :OBS)");
        update.DeleteSQL.SetText("delete from kelba_fis.teste where id = :OLD_ID");
        query.UpdateObject = &update;
        // The key is drawn when saved, so that an untouched new row has nothing in it.
        query.BeforePost = [this](db::TQuery& q) {
            if (q.FieldByName("ID").IsNull()) q.FieldByName("ID").SetAsFloat(nextId++);
        };
        source.SetDataSet(&query);
        query.Open();
        ui::Application().OnException = [this](const std::exception& e) { errors << ui::ExceptionMessage(e); };
    }

    void deny(hostdb::Action action, bool denied = true) { hostdb::setPermission(*conn, "MARIA", "F_TESTE", action, denied); }
    QString stored(int id) { return scalar(QString("select descricao from kelba_fis.teste where id = %1").arg(id)); }
    int rows() { return scalar("select count(*) from kelba_fis.teste").toInt(); }
    QString current(const char* field) { return query.FieldByName(field).AsString(); }

    // A step of the user, run once the modal display (or the previous step and what it set off)
    // has come back to waiting. A step still pending when the test ends (after a failure) is
    // dropped with it.
    void later(const std::function<void()>& step) { QTimer::singleShot(0, &steps, step); }
    // Clicks into the control and types over its text.
    static void type(QWidget* control, const QString& text)
    {
        // The window a user types in is the active one: only there does leaving a control count.
        QWidget* window = control->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        control->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, text);
    }

    db::TQuery query;
    db::TUpdateSQL update;
    db::TDataSource source;
    QStringList errors;   // what reached the application's error handler
    QObject steps;
    int nextId = 4;
};
