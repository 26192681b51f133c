#pragma once
// A small table of classifications shown through a data source, on a form with the controls under
// test: enough to type, leave, scroll and read back what the dataset holds. The table is in a fresh
// company database on the engine the test runs on.
#include "TestDatabase.h"
#include "UiFixture.h"

#include "db/TUpdateSQL.h"

#include <QLineEdit>
#include <QVBoxLayout>

class DataTest : public UiTest {
protected:
    DataTest()
    {
        t.seed("CREATE TABLE \"t\"(id NUMBER, codigo VARCHAR2(10), aliquota NUMBER, ativo VARCHAR2(1), tipo NUMBER,"
               " inicio DATE, unidade VARCHAR2(6), descricao VARCHAR2(400))");
        t.seed("INSERT INTO \"t\" VALUES (1, '0101', 1234.5, '1', 2, '2024-03-01 00:00:00', 'KG', 'Cavalos')");
        t.seed("INSERT INTO \"t\" VALUES (2, '0202', NULL, '0', NULL, NULL, NULL, NULL)");
        upd.ModifySQL.SetText("update t set codigo = :codigo where id = :OLD_ID");
        q.SQL().Add("select * from t order by id");
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        q.Open();
        ds.SetDataSet(&q);
        layout = new QVBoxLayout(&form);
        other = new QLineEdit(&form);
        other->setObjectName("other");
        layout->addWidget(other);
    }

    template <class Control>
    Control* add(Control* control)
    {
        layout->addWidget(control);
        return control;
    }

    // Takes the focus to the neutral edit, as a user leaving a control does, and lets queued
    // exit handlers run.
    void leave()
    {
        other->setFocus();
        QCoreApplication::processEvents();
    }

    TestDatabase t;
    db::TUpdateSQL upd;
    db::TQuery q{nullptr, "Q_Classificacao"};
    db::TDataSource ds{nullptr, "DS_Classificacao"};
    ui::TForm form{nullptr, "F_Dados"};
    QVBoxLayout* layout;
    QLineEdit* other;
};
