// The data module: session parameters handed over by the host, and the library's own connection.
#include "PluginFixture.h"

#include "db/Exceptions.h"
#include "db/TStrings.h"
#include "host/U_Datamodule_Library.h"

#include <QFile>
#include <QSettings>

namespace {

// Covers two duties of the data module: taking session parameters from rows the host leaves in
// kelba_session, and opening the module's own connection on demand from its parameters and the
// role password in the settings file. The connection tests rename the fixture's database so that
// Data_Base means the module's Database1, then open an ordinary query to trigger the connect.
// Parameters and settings have to be in place before that Open.
class DataModule : public PluginTest {
protected:
    void addRow(const QString& name, const QString& value, int order)
    {
        db::TQuery q;
        q.SQL().Add("insert into kelba.kelba_session (name, c_value, n_value) values (:n, :v, :o)");
        q.ParamByName("n").SetAsString(name);
        q.ParamByName("v").SetAsString(value);
        q.ParamByName("o").SetAsInteger(order);
        q.ExecSQL();
    }
    TDataModule_Library module{nullptr};
};

TEST_F(DataModule, ReadsTheBdeRowsInOrderAndDeletesThem)
{
    addRow("*BDE*LANGUAGE", "3", 2);
    // Every *BDE* marker goes from the name, not just the leading one, so this becomes XY; its
    // order value of 1 puts it first.
    addRow("*BDE*X*BDE*Y", "z", 1);
    addRow("*BDE*LANGUAGE", "2", 3);
    addRow("*bde*LANGUAGE", "1", 0);
    addRow("LANGUAGE", "1", 0);
    // LANGUAGE comes twice, with 3 before 2 by order value: duplicates are kept. Rows with a
    // lower-case marker or none are neither returned nor deleted.
    EXPECT_EQ(module.LeParametrosSessao(), "XY=z\r\nLANGUAGE=3\r\nLANGUAGE=2\r\n");
    EXPECT_EQ(scalar("select count(*) from kelba.kelba_session"), "2");   // the others are the host's
    EXPECT_EQ(module.LeParametrosSessao(), "");
}

TEST_F(DataModule, ALineBreakInASessionRowAddsNoParameter)
{
    // Each break character becomes one space, in names as well as values, so CR LF leaves two;
    // otherwise PATH would arrive as a parameter of its own.
    addRow("*BDE*LANGUAGE", "2\r\nPATH=/tmp/outro.db", 1);
    addRow("*BDE*DEFAULT COMPANY", "3\nSQLPASSTHRU MODE=X", 2);
    addRow("*BDE*SERVER\rPATH", "x\rOPEN MODE=READ", 3);
    db::TStrings params;
    params.SetText(module.LeParametrosSessao());
    EXPECT_EQ(params.Lines(),
              (QStringList{"LANGUAGE=2  PATH=/tmp/outro.db", "DEFAULT COMPANY=3 SQLPASSTHRU MODE=X", "SERVER PATH=x OPEN MODE=READ"}));
}

TEST_F(DataModule, OwnConnectionTakesTheRoleAndTheDefaultCompany)
{
    hostdb::setRolePassword(*conn, "KELBA_USER", "SENHA29CARACTERESMAIUSCULAS01");
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (4, 'Quatro')");
    const QString settingsPath = dir.filePath("classificacao_fiscal.ini");
    qputenv("ERP_SETTINGS", settingsPath.toUtf8());
    {
        // The inner scope ends the QSettings object, whose destructor writes the file before the
        // module reads it.
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue("database/role_password", "errada");
    }
    database.DatabaseName = "Fixture";   // the module's Database1 is the "Data_Base" here
    db::TDatabase* own = module.Database1;
    own->DatabaseName = "Data_Base";
    own->Params().SetLines({"PATH=" + path, "DEFAULT COMPANY=4"});
    db::TQuery q;
    q.SQL().Add("select kelba.pkg_kelba.get_empresa from dual");
    EXPECT_THROW(q.Open(), db::EDatabaseError);   // a wrong password: no connection is left open
    EXPECT_FALSE(own->Connected());

    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue("database/role_password", "SENHA29CARACTERESMAIUSCULAS01");
    }
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 4);
    q.Close();
    // Closed first, because the parameters take effect when a connection is opened; a company that
    // is not a number then falls back to 1.
    own->Close();
    own->Params().SetLines({"PATH=" + path, "DEFAULT COMPANY=x"});
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    qunsetenv("ERP_SETTINGS");
}

TEST_F(DataModule, ARolePasswordTheDatabaseCannotTakeIsRefusedNotAltered)
{
    hostdb::setRolePassword(*conn, "KELBA_USER", "SENHA");
    const QString settingsPath = dir.filePath("classificacao_fiscal.ini");
    qputenv("ERP_SETTINGS", settingsPath.toUtf8());
    database.DatabaseName = "Fixture";
    db::TDatabase* own = module.Database1;
    own->DatabaseName = "Data_Base";
    own->Params().SetLines({"PATH=" + path});
    struct Case {
        const char* line;   // as written in the settings file
        const char* message;
    };
    for (const Case& c : {Case{R"(role_password="SEN\"HA")", "aspas duplas"}, Case{"role_password=SEN,HA", "vírgula"}}) {
        // Written as raw text because QSettings would quote and escape the value itself. Read
        // back, an unquoted comma makes a list out of it.
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[database]\n") + c.line + "\n");
        file.close();
        db::TQuery q;
        q.SQL().Add("select 1 from dual");
        try {
            q.Open();
            ADD_FAILURE() << "connected with " << c.line;
        } catch (const db::EDatabaseError& e) {
            EXPECT_NE(e.message().indexOf(QString::fromUtf8(c.message)), -1) << c.line << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(own->Connected());
    }
    qunsetenv("ERP_SETTINGS");
}

}  // namespace
