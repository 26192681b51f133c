// One desktop for the multi-desktop tests: opens the database at the address given through the
// data layer the screens use and does one job, saying on stdout what happened, one line each:
//   desktop_process ADDRESS save ID TEXT [read|written]
//       saves TEXT as classification ID's description as its editor does (cached update, one
//       transaction); "read": waits for a line on stdin between reading and saving; "written": waits
//       after the change is written, before the rest of the save (a second row) and the commit.
//   desktop_process ADDRESS insert COUNT
//       waits for a line on stdin, then saves COUNT new classifications, each taking its key from
//       kelba_fis.sq_classificacao_fiscal, one transaction each; prints each key.
//   desktop_process ADDRESS lock ID
//       locks classification ID in an open transaction until a line comes on stdin, then rolls back.
// A refused step prints "error <kind>: <message on one line>", and for a save also "kept <text in the dataset>
// pending=<1 when the change still waits to be saved>".
#include "db/Exceptions.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"

#include <QString>

#include <iostream>
#include <string>

namespace {

void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

void waitForGo()
{
    std::string line;
    std::getline(std::cin, line);
}

const char* kindName(db::ErrorKind kind)
{
    switch (kind) {
    case db::ErrorKind::Unique: return "Unique";
    case db::ErrorKind::ForeignKey: return "ForeignKey";
    case db::ErrorKind::NotNull: return "NotNull";
    case db::ErrorKind::Check: return "Check";
    case db::ErrorKind::LockTimeout: return "LockTimeout";
    case db::ErrorKind::Deadlock: return "Deadlock";
    case db::ErrorKind::ConnectionLost: return "ConnectionLost";
    case db::ErrorKind::Application: return "Application";
    case db::ErrorKind::SaveConflict: return "SaveConflict";
    case db::ErrorKind::Other: break;
    }
    return "Other";
}

// The message on one line: the engine's own text follows the user's on lines of its own.
void report(const db::EDatabaseError& e)
{
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&e);
    QString message = e.message();
    message.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    say(QStringLiteral("error %1: %2").arg(QLatin1String(kindName(engine ? engine->kind() : db::ErrorKind::Other)), message));
}

// A failed save is rolled back; on a lost server there is nothing left to roll back.
void rollback(db::TDatabase& database)
{
    try {
        if (database.InTransaction()) database.Rollback();
    } catch (const db::EDatabaseError&) {
    }
}

// The classification list as its editor reads and writes it.
struct Editor {
    db::TUpdateSQL update;
    db::TQuery query;

    Editor()
    {
        update.InsertSQL.SetText(QStringLiteral("insert /*PRG #1500*/ into KELBA_FIS.CLASSIFICACAO_FISCAL\r\n"
                                                "  (ID_CLASSIFICACAO_FISCAL, CODIGO_CLASSIFICACAO, CODIGO_NCM, DESCRICAO)\r\n"
                                                "values\r\n"
                                                "  (:ID_CLASSIFICACAO_FISCAL, :CODIGO_CLASSIFICACAO, :CODIGO_NCM, :DESCRICAO)"));
        query.SQL().Add(QStringLiteral("select * from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = :id"));
        query.CachedUpdates = true;
        query.UpdateObject = &update;
    }

    // As the editor does, the modify sets every column and finds the row by its key.
    void open(double id)
    {
        query.ParamByName(QStringLiteral("id")).SetAsFloat(id);
        query.Open();
        QStringList sets;
        for (int i = 0; i < query.FieldCount(); ++i) sets << QStringLiteral("%1 = :%1").arg(query.Fields(i).FieldName().toUpper());
        update.ModifySQL.SetText(QStringLiteral("update /*PRG #1500*/ KELBA_FIS.CLASSIFICACAO_FISCAL\r\n   set ") +
                                 sets.join(QStringLiteral(",\r\n       ")) +
                                 QStringLiteral("\r\n where ID_CLASSIFICACAO_FISCAL = :OLD_ID_CLASSIFICACAO_FISCAL"));
    }

    QString kept()
    {
        return QStringLiteral("kept %1 pending=%2")
            .arg(query.FieldByName(QStringLiteral("descricao")).AsString())
            .arg(int(query.UpdatesPending()));
    }
};

double nextKey()
{
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select kelba_fis.sq_classificacao_fiscal.nextval id from dual"));
    q.Open();
    return q.Fields(0).AsFloat();
}

int save(db::TDatabase& database, double id, const QString& text, const QString& pause)
{
    Editor editor;
    editor.open(id);
    if (editor.query.IsEmpty()) {
        say(QStringLiteral("no classification %1").arg(id));
        return 1;
    }
    say(QStringLiteral("read"));
    if (pause == QLatin1String("read")) waitForGo();
    try {
        editor.query.Edit();
        editor.query.FieldByName(QStringLiteral("descricao")).SetAsString(text);
        editor.query.FieldByName(QStringLiteral("descricao_sif")).SetAsString(text.left(20));
        editor.query.Post();
        database.StartTransaction();
        editor.query.ApplyUpdates();
        if (pause == QLatin1String("written")) {
            say(QStringLiteral("written"));
            waitForGo();
            // The rest of the save: a second row in the same transaction.
            Editor other;
            other.open(-1);
            other.query.Append();
            const double key = nextKey();
            other.query.FieldByName(QStringLiteral("id_classificacao_fiscal")).SetAsFloat(key);
            other.query.FieldByName(QStringLiteral("codigo_classificacao")).SetAsFloat(key);
            other.query.FieldByName(QStringLiteral("codigo_ncm")).SetAsString(QStringLiteral("00000000"));
            other.query.FieldByName(QStringLiteral("descricao")).SetAsString(text);
            other.query.Post();
            other.query.ApplyUpdates();
        }
        database.Commit();
        editor.query.CommitUpdates();
        say(QStringLiteral("saved"));
        return 0;
    } catch (const db::EDatabaseError& e) {
        rollback(database);
        report(e);
        say(editor.kept());
        return 2;
    }
}

int insert(db::TDatabase& database, int count)
{
    Editor editor;
    editor.open(-1);
    waitForGo();
    for (int i = 0; i < count; ++i) {
        try {
            database.StartTransaction();
            const double key = nextKey();
            editor.query.Append();
            editor.query.FieldByName(QStringLiteral("id_classificacao_fiscal")).SetAsFloat(key);
            editor.query.FieldByName(QStringLiteral("codigo_classificacao")).SetAsFloat(key);
            editor.query.FieldByName(QStringLiteral("codigo_ncm")).SetAsString(QStringLiteral("00000000"));
            editor.query.FieldByName(QStringLiteral("descricao")).SetAsString(QStringLiteral("nova %1").arg(key));
            editor.query.Post();
            editor.query.ApplyUpdates();
            database.Commit();
            editor.query.CommitUpdates();
            say(QStringLiteral("id %1").arg(key));
        } catch (const db::EDatabaseError& e) {
            rollback(database);
            report(e);
            return 2;
        }
    }
    return 0;
}

int lock(db::TDatabase& database, double id)
{
    database.StartTransaction();
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select descricao from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = :id for update"));
    q.ParamByName(QStringLiteral("id")).SetAsFloat(id);
    q.Open();
    say(QStringLiteral("locked"));
    waitForGo();
    database.Rollback();
    say(QStringLiteral("released"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: desktop_process ADDRESS save ID TEXT [read|written] | insert COUNT | lock ID\n";
        return 64;
    }
    const QString job = QString::fromLocal8Bit(argv[2]);
    const QString arg = QString::fromLocal8Bit(argv[3]);
    db::TDatabase database;
    database.Params().Add(QStringLiteral("PATH=") + QString::fromLocal8Bit(argv[1]));
    try {
        database.Open();
        if (job == QLatin1String("save") && argc >= 5)
            return save(database, arg.toDouble(), QString::fromLocal8Bit(argv[4]), argc >= 6 ? QString::fromLocal8Bit(argv[5]) : QString());
        if (job == QLatin1String("insert")) return insert(database, arg.toInt());
        if (job == QLatin1String("lock")) return lock(database, arg.toDouble());
    } catch (const db::EDatabaseError& e) {
        report(e);
        return 2;
    }
    std::cerr << "unknown job\n";
    return 64;
}
