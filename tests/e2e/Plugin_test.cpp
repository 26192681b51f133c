// The built plug-in as a host sees it: loaded with dlopen, driven through DBSync,
// Ex_F_Classificacao_Fiscal and LibExit on a fresh company database of the test's engine, unloaded.
// Each test loads it afresh, as a host does for every use after LibExit.
#include "TestHostDatabase.h"
#include "db/LocalClock.h"
#include "db/TDatabase.h"
#include "db/ScopedClock.h"
#include "db/Statement.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/ScriptedDialogs.h"
#include "ui/forms/TApplication.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

using ::testing::IsEmpty;

// Loads the plug-in's shared library, calls its three entry points and checks the results from the
// host's side: forms among Qt's top-level widgets, rows left in the database, messages collected
// by ScriptedDialogs. PluginTest pairs a new database with a new load for each test. The order
// matters throughout: the QApplication exists before the load, session rows are inserted before
// DBSync, DBSync comes before a form is opened, and LibExit comes before the unload. A test that
// unloads the library itself loads it again for TearDown.
const QString kTitlePortuguese = QStringLiteral("Classificação Fiscal - Tabela TIPI");
const QString kTitleEnglish = QStringLiteral("Tax Classification - TIPI Table");
const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// The host owns the QApplication, as the ERP does; the plug-in wraps it.
QApplication& application()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
    // like the application itself.
    static int argc = 1;
    static char arg0[] = "e2e_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class Plugin {
public:
    Plugin()
    {
        // RTLD_NOW resolves the symbols at load, so a missing one fails here with its name in
        // dlerror() and not in the middle of a test. RTLD_LOCAL keeps the plug-in's symbols from
        // being used to resolve other libraries.
        handle_ = dlopen(ERP_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(dlerror());
        DBSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(handle_, "DBSync"));
        // The second argument chooses the mode: nonzero opens the list modally and returns after
        // it closes, 0 leaves the form open and returns at once.
        Ex_F_Classificacao_Fiscal = reinterpret_cast<void (*)(void*, unsigned char)>(dlsym(handle_, "Ex_F_Classificacao_Fiscal"));
        LibExit = reinterpret_cast<void (*)()>(dlsym(handle_, "LibExit"));
    }
    // Unloads without calling LibExit, which is left to the caller. The three pointers are dead
    // afterwards.
    ~Plugin() { dlclose(handle_); }

    void* handle_;
    void (*DBSync)(void*, void*, void*);
    void (*Ex_F_Classificacao_Fiscal)(void*, unsigned char);
    void (*LibExit)();
};

// Hidden forms are counted too, since a closed top-level widget stays in Qt's list until it is
// destroyed.
QList<QWidget*> listForms()
{
    QList<QWidget*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_Classificacao_Fiscal")) forms << w;
    return forms;
}

class PluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs before the first SetUp of the suite, and so before the first load. The application
        // is a function static, so later suites get the same one.
        application();
        hostdb::install();
    }

    void SetUp() override { plugin = std::make_unique<Plugin>(); }

    void TearDown() override
    {
        // A test may have left plugin empty after a failed assertion, hence the check. LibExit
        // lives in the library, so it has to run before reset() unloads it.
        if (plugin) plugin->LibExit();
        plugin.reset();
        // The local clock is set for the whole process; left in place, ClockTest's fake time would
        // reach the next test.
        db::SetLocalClock(nullptr);
    }

    // The order goes into n_value, which decides the sequence DBSync reads the rows in,
    // independent of the sequence of the inserts.
    void addSessionRow(const QString& name, const QString& value, int order)
    {
        db::Statement st = conn->prepare(QStringLiteral("insert into kelba.kelba_session (name, c_value, n_value) values (:name, :value, :n)"));
        st.bind(QStringLiteral("name"), name);
        st.bind(QStringLiteral("value"), value);
        st.bind(QStringLiteral("n"), order);
        st.exec();
    }

    QStringList sessionRowsLeft()
    {
        const db::ResultSet rs = conn->prepare(QStringLiteral("select name from kelba.kelba_session order by n_value")).query();
        QStringList names;
        for (int r = 0; r < rs.rowCount(); ++r) names << rs.at(r, 0).toString();
        return names;
    }

    // The title of a list form opened after DBSync: its translator sets it in the active language.
    QString titleOfNewListForm()
    {
        // Forms opened earlier in the test are still there, so success is one form more than
        // before, not a count of one.
        const qsizetype before = listForms().size();
        plugin->Ex_F_Classificacao_Fiscal(nullptr, 0);
        const QList<QWidget*> forms = listForms();
        if (forms.size() != before + 1) return QStringLiteral("<no new form>");
        return forms.last()->windowTitle();
    }

    // Needs a DBSync first: the lookup goes by name, and after LibExit it finds nothing. Each line
    // has the form NAME=value.
    QStringList connectionParams() { return db::TDatabase::Find(QStringLiteral("Data_Base"))->Params().Lines(); }

    TestHostDatabase host;
    // Borrowed from host, which must be declared first because this initializer reads it.
    db::Connection* conn = host.conn.get();
    std::unique_ptr<Plugin> plugin;
};

// --- what the library shows a host ----------------------------------------------------------

// Whatever else a host could find by name (Qt's resource functions, type information the compiler
// emits) could clash with the host's own or another library's names.
TEST(PluginSymbols, TheLibraryExportsExactlyItsThreeEntryPoints)
{
    // Reads the file without loading it: -D lists the dynamic symbol table and --defined-only
    // leaves out the symbols the library merely imports.
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(ERP_PLUGIN_PATH)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', -1);
    // The expected names are in sorted order too, so the order in which nm prints them does not
    // matter.
    names.sort();
    EXPECT_EQ(names, QStringList({"DBSync", "Ex_F_Classificacao_Fiscal", "LibExit"}));
}

// --- session parameter rows ------------------------------------------------------------------

struct SessionCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* what;
    std::vector<std::tuple<QString, QString, int>> rows;   // name, c_value, n_value; inserted in this order
    QStringList params;                              // Database1's parameter list after DBSync
    QStringList rowsLeft;
    QString title;
};

// Each case is a test of its own with its own database and load, so no rows or language carry over
// from the case before.
class SessionRows : public PluginTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionRows, AreReadDeletedAndSetTheLanguage)
{
    const SessionCase& c = GetParam();
    for (const auto& [name, value, order] : c.rows) addSessionRow(name, value, order);

    plugin->DBSync(nullptr, conn, nullptr);

    EXPECT_EQ(connectionParams(), c.params);
    EXPECT_EQ(sessionRowsLeft(), c.rowsLeft);
    EXPECT_EQ(titleOfNewListForm(), c.title);
}

// The marker is "*BDE*" in capitals. A row that has it is read and deleted, and each occurrence is
// cut from the name: "*BDE*LANG*BDE*UAGE" becomes LANGUAGE. Rows without it stay in the table and
// set nothing. In the ordering case the value 3 is inserted last but has n_value 1, so it heads
// the list and the title is English, though LANGUAGE=2 is kept behind it. A value that is no
// number is kept as a parameter and leaves the title Portuguese.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRows,
    ::testing::Values(
        SessionCase{"english", {{"*BDE*LANGUAGE", "3", 1}, {"*BDE*DEFAULT COMPANY", "1", 2}}, {"LANGUAGE=3", "DEFAULT COMPANY=1"}, {},
                    kTitleEnglish},
        SessionCase{"every_marker_removed", {{"*BDE*LANG*BDE*UAGE", "3", 1}, {"*BDE*X*BDE*Y", "7", 2}}, {"LANGUAGE=3", "XY=7"}, {},
                    kTitleEnglish},
        SessionCase{"marker_case_matters",
                    {{"*bde*LANGUAGE", "3", 1}, {"LANGUAGE", "3", 2}, {"*BDE*DEFAULT COMPANY", "2", 3}},
                    {"DEFAULT COMPANY=2"},
                    {"*bde*LANGUAGE", "LANGUAGE"},
                    kTitlePortuguese},
        SessionCase{"ordered_by_n_value_first_wins", {{"*BDE*LANGUAGE", "2", 2}, {"*BDE*LANGUAGE", "3", 1}}, {"LANGUAGE=3", "LANGUAGE=2"},
                    {}, kTitleEnglish},
        SessionCase{"not_a_number", {{"*BDE*LANGUAGE", "ingles", 1}}, {"LANGUAGE=ingles"}, {}, kTitlePortuguese},
        SessionCase{"no_rows", {}, {}, {}, kTitlePortuguese}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.what); });

TEST_F(PluginTest, ASecondDBSyncFindsNoRowsAndGoesBackToPortuguese)
{
    addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    plugin->DBSync(nullptr, conn, nullptr);
    ASSERT_EQ(titleOfNewListForm(), kTitleEnglish);

    // The first call deleted the row it read, so this one finds the table empty. The parameters
    // are replaced and not added to, which is why the list ends up empty.
    plugin->DBSync(nullptr, conn, nullptr);

    EXPECT_THAT(connectionParams(), IsEmpty());
    EXPECT_EQ(titleOfNewListForm(), kTitlePortuguese);
}

// --- the clock test before the modal screen --------------------------------------------------

struct ClockCase {
    const char* what;
    // Negative when the local clock is behind the server's.
    int localAheadSeconds;
    unsigned char modal;
    // True when the screen opens without the warning, for modal and non-modal calls alike.
    bool shown;
};

class ClockTest : public PluginTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockTest, OpensTheScreenOnlyWithinThreeHours)
{
    const ClockCase& c = GetParam();
    const QDateTime server(QDate(2025, 3, 14), QTime(10, 30, 0));
    // Both clocks stand still, so the difference is exact to the second however long the test
    // takes; running clocks would blur the cases at the limit.
    const db::ScopedClock serverClock(server);
    // Captured by value, because the function stays installed after this body has returned, until
    // TearDown clears it.
    db::SetLocalClock([server, c] { return server.addSecs(c.localAheadSeconds); });
    plugin->DBSync(nullptr, conn, nullptr);
    ui::ScriptedDialogs dialogs;

    // A modal screen is closed as soon as it is up, as a user would.
    QStringList modalShown;
    // The modal call below does not return while its screen is up, so the closing has to come from
    // a timer that fires inside that call's event loop. It is started beforehand for the same
    // reason.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The window can be the active modal one before it is visible; closing waits until it is
        // up, so that modalShown records a screen the user would have seen.
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            modalShown << w->objectName();
            w->close();
        }
    });
    closer.start(10);
    plugin->Ex_F_Classificacao_Fiscal(nullptr, c.modal);
    closer.stop();

    if (c.modal) {
        EXPECT_EQ(modalShown, c.shown ? QStringList{"F_Classificacao_Fiscal"} : QStringList{});
        EXPECT_THAT(listForms(), IsEmpty()) << "a modal call destroys its form before returning";
    } else {
        // A non-modal call leaves exactly one form, still open when the call returns; TearDown
        // removes it.
        EXPECT_THAT(modalShown, IsEmpty());
        ASSERT_EQ(listForms().size(), 1);
        EXPECT_TRUE(listForms().first()->isVisible());
    }
    if (c.shown) {
        EXPECT_THAT(dialogs.texts(), IsEmpty());
    } else {
        // Asserted and not just expected, because the next lines read the first entry.
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, kClockWarning);
        EXPECT_EQ(dialogs.shown()[0].type, ui::mtWarning);
        EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbOK);
    }
}

constexpr int kThreeHours = 3 * 3600;

// The limit itself is allowed in both directions: 10800 seconds apart opens the screen, 10801
// brings the warning. The last case is 15 hours apart and still opens, because the call is not
// modal.
INSTANTIATE_TEST_SUITE_P(Cases, ClockTest,
                         ::testing::Values(ClockCase{"same_time", 0, 1, true},
                                           ClockCase{"exactly_three_hours_ahead", kThreeHours, 1, true},
                                           ClockCase{"exactly_three_hours_behind", -kThreeHours, 1, true},
                                           ClockCase{"one_second_more_ahead", kThreeHours + 1, 1, false},
                                           ClockCase{"one_second_more_behind", -kThreeHours - 1, 1, false},
                                           ClockCase{"not_modal_is_not_tested", 5 * kThreeHours, 0, true}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.what); });

// --- forms and lifecycle ---------------------------------------------------------------------

TEST_F(PluginTest, EveryNonModalCallMakesAFormThatLivesUntilUnload)
{
    plugin->DBSync(nullptr, conn, nullptr);
    plugin->Ex_F_Classificacao_Fiscal(nullptr, 0);
    plugin->Ex_F_Classificacao_Fiscal(nullptr, 0);

    const QList<QWidget*> forms = listForms();
    ASSERT_EQ(forms.size(), 2);
    // Two calls give two separate forms; the second does not bring back the first.
    EXPECT_NE(forms[0], forms[1]);
    forms[0]->close();
    EXPECT_EQ(listForms().size(), 2) << "closing a list form only hides it";

    // The pointers in forms are dead once this and the unload are done, so the check below asks Qt
    // for a new list.
    plugin->LibExit();
    plugin.reset();
    EXPECT_THAT(listForms(), IsEmpty()) << "the forms go with the application object at unload";
    plugin = std::make_unique<Plugin>();   // TearDown ends the fresh load as a host would
}

// The library-wide instances: forms owned by the application object are top-level windows, the
// data module is its child.
QList<QObject*> globalInstances(const QStringList& names)
{
    QList<QObject*> found;
    for (const QString& name : names) {
        // Direct children only, so a control of the same name deeper in the tree is not taken for
        // the global object.
        QObject* object = ui::Application().findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!object && w->objectName() == name) object = w;
        // Names that are not found are left out, and the rest keep the order of names. Callers
        // have to check the size or the contents before they index the result.
        if (object) found << object;
    }
    return found;
}

// The dialogs made at load are there by name, but their controls are built only when one is first
// shown: the list's first paint pays for none of them.
TEST_F(PluginTest, TheDialogsMadeAtLoadBuildTheirControlsWhenFirstShown)
{
    const QStringList names{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_Erro"};
    plugin->DBSync(nullptr, conn, nullptr);
    plugin->Ex_F_Classificacao_Fiscal(nullptr, 0);
    const QList<QObject*> dialogs = globalInstances(names);
    // Makes the fixed positions used below valid: dialogs[1] is F_PesquisaGlobal2 and dialogs[2]
    // is F_PesquisaGlobal5.
    ASSERT_EQ(dialogs.size(), names.size());
    // Looks for a child widget of any name at any depth, so a single control built early would
    // fail this.
    for (QObject* dialog : dialogs) EXPECT_EQ(dialog->findChild<QWidget*>(), nullptr) << dialog->objectName().toStdString();

    auto* search = qobject_cast<QWidget*>(dialogs[1]);
    ASSERT_NE(search, nullptr);
    search->show();
    EXPECT_NE(search->findChild<QWidget*>(QStringLiteral("B_OK")), nullptr);
    EXPECT_NE(search->findChild<QWidget*>(QStringLiteral("DBGrid1")), nullptr);
    search->hide();
    EXPECT_EQ(dialogs[2]->findChild<QWidget*>(), nullptr) << "the others still wait";
}

TEST_F(PluginTest, LibExitReleasesTheGlobalObjectsInCreationOrderAndKeepsTheConnection)
{
    // Of the search dialogs, those the library has; the error window and the data module always.
    const QStringList order{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report", "F_Erro",
                            "DataModule_Library"};
    plugin->DBSync(nullptr, conn, nullptr);
    QStringList present;
    QStringList released;
    for (QObject* object : globalInstances(order)) {
        present << object->objectName();
        // The name is copied now, so the handler does not touch an object that is half destroyed.
        // released is captured by reference and fills up during LibExit.
        QObject::connect(object, &QObject::destroyed, [&released, name = object->objectName()] { released << name; });
    }
    // Without this, finding no objects at all would pass: both lists would be empty and equal.
    ASSERT_TRUE(present.contains("F_Erro") && present.contains("DataModule_Library")) << present.join(", ").toStdString();

    plugin->LibExit();

    // Compares order and completeness at once: an object not destroyed is missing from released,
    // and one destroyed out of turn is in the wrong place.
    EXPECT_EQ(released, present);
    EXPECT_EQ(db::TDatabase::Find(QStringLiteral("Data_Base")), nullptr);
    EXPECT_EQ(conn->prepare(QStringLiteral("select count(*) from dual")).query().at(0, 0).toInt(), 1)
        << "the host's connection stays open";
    // This load has had its LibExit, so TearDown gets a fresh one and calls LibExit once per load.
    plugin.reset();
    plugin = std::make_unique<Plugin>();
}

}  // namespace
