#include "U_Datamodule_Library.h"

#include "InstallationSettings.h"
#include "db/Exceptions.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "ui/languages/StandardDialogsLanguage.h"
#include "ui/languages/TcxLocalizer.h"
#include "ui/styles/TcxStyleRepository.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main = new ui::TsiLangDispatcher(this, QStringLiteral("siLangDispatcher_Main"));
    // The standard dialogs follow the screens' language.
    ui::SetStandardDialogsLanguage(siLangDispatcher_Main->ActiveLanguage());
    connect(siLangDispatcher_Main, &ui::TsiLangDispatcher::languageChanged, this,
            [](int language) { ui::SetStandardDialogsLanguage(language); });

    Database1 = new db::TDatabase(this, QStringLiteral("Database1"));
    Database1->DatabaseName = QStringLiteral("Data_Base");
    // Used only when the library opens the connection itself; the host's DBSync replaces them all.
    // Where the database is (PATH) is a deployment setting, never built in.
    Database1->Params().SetLines({"NET PROTOCOL=TNS", "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "LANGDRIVER=BLLT1PT0",
                                  "SQLQRYMODE=SERVER", "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1",
                                  "MAX ROWS=-1", "BATCH COUNT=200", "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=",
                                  "ENABLE BCD=FALSE", "ENABLE INTEGERS=FALSE", "LIST SYNONYMS=NONE", "ROWSET SIZE=20",
                                  "BLOBS TO CACHE=6144", "BLOB SIZE=8192", "DEFAULT COMPANY=1"});
    Database1->AfterConnect = [this](db::TDatabase& database) { Database1AfterConnect(database); };

    cxLocalizer = new ui::TcxLocalizer(this, QStringLiteral("cxLocalizer"));
    Main_StyleRepository = new ui::TcxStyleRepository(this, QStringLiteral("Main_StyleRepository"));
    ui::AddMainStyles(*Main_StyleRepository);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // The session's language goes with the session: the host's own dialogs speak Qt's English again.
    ui::SetStandardDialogsLanguage(0);
}

void TDataModule_Library::DataModuleCreate()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(path)) return;
    cxLocalizer->LoadFromFile(path);
    cxLocalizer->SetLanguageIndex(1);
    cxLocalizer->Active = true;
}

void TDataModule_Library::Database1AfterConnect(db::TDatabase&)
{
    db::TQuery q(nullptr, QStringLiteral("Q_AfterConnect"));
    // The password travels to the database only; it is never shown or logged. It goes as typed, as a
    // quoted name, which cannot hold a double quote.
    const QString password = InstallationSettings::RolePassword();
    if (password.contains(u'"'))
        throw db::EDatabaseError(QStringLiteral("A senha do papel KELBA_USER em %1 contém aspas duplas, que o banco de dados "
                                                "não aceita: defina outra com \"erp-db password\".")
                                     .arg(InstallationSettings::FilePath()));
    q.SQL().SetText(QStringLiteral("SET ROLE KELBA_USER IDENTIFIED BY \"%1\"").arg(password));
    q.ExecSQL();
    q.SQL().SetText(QStringLiteral("BEGIN KELBA.SET_NLS_PARAMETERS; END;"));
    q.ExecSQL();
    q.SQL().SetText(QStringLiteral("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); END;"));
    bool ok = false;
    double company = Database1->Params().Values(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok) company = 1;
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(company);
    q.ExecSQL();
}

QString TDataModule_Library::LeParametrosSessao()
{
    db::TQuery q(nullptr, QStringLiteral("Q_Sessao"));
    q.DatabaseName = QStringLiteral("data_base");
    q.SQL().Add(QStringLiteral("select * from kelba.kelba_session where name like '*BDE*%' order by n_value"));
    q.Unidirectional = true;   // read once, in order
    q.Open();
    // A line break inside a row would start a parameter of its own: it becomes a blank.
    auto oneLine = [](QString text) { return text.replace(u'\r', u' ').replace(u'\n', u' '); };
    QString lines;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = q.FieldByName(QStringLiteral("name")).AsString().remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines += oneLine(name) + QStringLiteral("=") + oneLine(q.FieldByName(QStringLiteral("c_value")).AsString()) +
                 QStringLiteral("\r\n");
    }
    q.Close();
    q.SQL().SetText(QStringLiteral("delete kelba.kelba_session where name like '*BDE*%'"));
    q.ExecSQL();
    return lines;
}

void TDataModule_Library::SetEmpresa(double Empresa)
{
    db::TQuery q(nullptr, QStringLiteral("Q_SetEmpresa"));
    q.SQL().Add(QStringLiteral("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); END;"));
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(Empresa);
    q.ExecSQL();
}
