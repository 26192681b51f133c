// erp-host: the demo host. Opens a company database, prepares the session as the ERP does, and runs
// the fiscal classification plug-in through its three exported functions.
#include "HostDatabase.h"
#include "HostDb.h"
#include "db/Connection.h"
#include "db/Exceptions.h"
#include "db/Statement.h"
#include "host/InstallationSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

const char* const kHelp = R"(Usage: erp-host [OPTION]...

Opens a company database and shows the fiscal classification screen ("Classificação Fiscal -
Tabela TIPI") through the plug-in library ../lib/libclassificacao_fiscal.so.

Options:
  --database DATABASE
                     The company database: a file, or a database on a PostgreSQL server
                     (postgresql://USER:PASSWORD@HOST:PORT/NAME). It must exist and hold the
                     company database (erp-db create makes one). Default: empresa-demo.db in the
                     user's data folder, created with the demo data the first time. On a
                     server the session first takes the role KELBA_USER with the role password
                     of the installation (database/role_password in the file $ERP_SETTINGS
                     names, or classificacao_fiscal.ini beside this program).
  --user NAME        The user the session runs as (default ADMIN, who may do everything). The demo
                     database has CONSULTA (view only) and ESTAGIARIO (may not delete).
  --language N       The screens' language: 1 Portuguese (default), 2 Spanish, 3 English.
  --screenshot FILE  Draws the screen without a display, saves it to FILE (PNG) and closes it.
  --help             Shows this text.

Without --screenshot a display is needed; on a machine without one, run it under a virtual one:
  xvfb-run ./run

Exit status: 0 when the screen was shown and closed, 1 when something failed, 2 when the command
line is wrong.
)";

const QString kScreen = QStringLiteral("F_CLASSIFICACAO_FISCAL");
constexpr double kCompany = 1;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    QString database;
    QString user = QStringLiteral("ADMIN");
    int language = 1;
    QString screenshot;
    bool help = false;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help")) {
            options.help = true;
            continue;
        }
        if (arg != QLatin1String("--database") && arg != QLatin1String("--user") && arg != QLatin1String("--language") &&
            arg != QLatin1String("--screenshot"))
            throw UsageError("unknown option " + arg.toStdString());
        if (i + 1 >= argc)
            throw UsageError(arg.toStdString() + " needs a value");
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (arg == QLatin1String("--database"))
            options.database = value;
        else if (arg == QLatin1String("--user"))
            options.user = value;
        else if (arg == QLatin1String("--screenshot"))
            options.screenshot = value;
        else {
            bool ok = false;
            options.language = value.toInt(&ok);
            if (!ok || options.language < 1 || options.language > 3)
                throw UsageError("--language takes 1, 2 or 3");
        }
    }
    return options;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString defaultDatabase()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("empresa-demo.db"));
}

// Only the demo database of the default place is created when missing; a file named on the command
// line must exist, so that a mistyped name is not taken for a new company. A server database is
// never created here: that takes the administrator's rights.
std::unique_ptr<db::Connection> openDatabase(const QString& path, bool createDemo)
{
    hostdb::refuseKeywordValueAddress(path);
    if (!db::isServerAddress(path) && !QFileInfo::exists(path)) {
        if (!createDemo)
            throw std::runtime_error(QStringLiteral("%1 does not exist (create a demo database there with \"erp-db create --demo %1\")")
                                         .arg(path)
                                         .toStdString());
        std::printf("Creating the demo database %s...\n", qPrintable(path));
        std::fflush(stdout);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw std::runtime_error("cannot create the folder of " + path.toStdString());
        hostdb::DemoOptions demo;
        demo.progress = [](const QString& stage) {
            std::printf("  %s...\n", qPrintable(stage));
            std::fflush(stdout);
        };
        hostdb::createDatabaseFile(path, true, demo);
        std::printf("Created %s\n", qPrintable(path));
    } else if (createDemo && !db::isServerAddress(path)) {
        // The demo database is the host's own: a newer build brings it up to date by itself.
        hostdb::upgradeDatabase(path);
    }
    return hostdb::openDatabase(path);
}

void exec(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Statement st = conn.prepare(sql);
    for (auto it = binds.begin(); it != binds.end(); ++it)
        st.bind(it.key(), it.value());
    st.exec();
}

// On a server the rights on the host's tables come with the role KELBA_USER: the ERP takes it on
// its connection with the installation's role password before anything else, whatever the login
// holds of its own, so a wrong password stops here on every login. A file has no roles.
void takeRole(db::Connection& conn)
{
    try {
        db::Statement st = conn.prepare(QStringLiteral("BEGIN kelba.set_role(:papel, :senha); END;"));
        st.bind(QStringLiteral("papel"), QStringLiteral("KELBA_USER"));
        st.bind(QStringLiteral("senha"), InstallationSettings::RolePassword());
        st.exec();
    } catch (const db::EDatabaseError& e) {
        throw std::runtime_error(QStringLiteral("%1 (the role password is database/role_password in %2)")
                                     .arg(e.message(), InstallationSettings::FilePath())
                                     .toStdString());
    }
}

// What the ERP does when a user opens a screen: company, user and screen made current in the
// database session, and the parameters the plug-in reads once written as session rows.
void prepareSession(db::Connection& conn, const Options& options)
{
    exec(conn, QStringLiteral("BEGIN kelba.pkg_kelba.set_empresa(:empresa); END;"), {{QStringLiteral("empresa"), kCompany}});
    exec(conn, QStringLiteral("BEGIN kelba.pkg_kelba.set_usuario(:usuario); END;"), {{QStringLiteral("usuario"), options.user}});
    exec(conn, QStringLiteral("BEGIN kelba.pkg_kelba.set_tela(:tela); END;"), {{QStringLiteral("tela"), kScreen}});
    // In a file the session table outlives the process: rows left by a run that ended before the
    // plug-in read them would otherwise come first.
    exec(conn, QStringLiteral("delete kelba.kelba_session where name like '*BDE*%'"));
    const QString insert = QStringLiteral("insert into kelba.kelba_session (name, c_value, n_value) values (:name, :value, :n)");
    exec(conn, insert, {{"name", "*BDE*LANGUAGE"}, {"value", QString::number(options.language)}, {"n", 1}});
    exec(conn, insert, {{"name", "*BDE*DEFAULT COMPANY"}, {"value", QString::number(kCompany)}, {"n", 2}});
}

// The plug-in, loaded for the time this object lives.
class Plugin {
public:
    explicit Plugin(const QString& path)
    {
        handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_)
            throw std::runtime_error(std::string("cannot load the plug-in: ") + dlerror());
        DBSync = resolve<void (*)(void*, void*, void*)>("DBSync");
        Ex_F_Classificacao_Fiscal = resolve<void (*)(void*, unsigned char)>("Ex_F_Classificacao_Fiscal");
        LibExit = resolve<void (*)()>("LibExit");
    }
    ~Plugin() { dlclose(handle_); }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void (*DBSync)(void*, void*, void*);
    void (*Ex_F_Classificacao_Fiscal)(void*, unsigned char);
    void (*LibExit)();

private:
    template <typename F>
    F resolve(const char* name)
    {
        void* symbol = dlsym(handle_, name);
        if (!symbol) {
            dlclose(handle_);
            throw std::runtime_error(std::string("the plug-in does not export ") + name);
        }
        return reinterpret_cast<F>(symbol);
    }
    void* handle_;
};

// Saves the modal window to `file` as soon as it is on the screen, then closes it.
class Screenshot {
public:
    explicit Screenshot(const QString& file) : file_(file)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { take(); });
        timer_.start(100);
    }
    bool shown() const { return shown_; }
    // Why the picture could not be written; empty when it was.
    const QString& error() const { return error_; }

private:
    void take()
    {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        timer_.stop();
        shown_ = true;
        QFile file(file_);
        if (!file.open(QIODevice::WriteOnly)) {
            error_ = file.errorString();
        } else if (!window->grab().save(&file, "PNG")) {
            error_ = file.errorString().isEmpty() ? QStringLiteral("the picture could not be encoded") : file.errorString();
            file.remove();
        }
        window->close();
    }
    QString file_;
    QTimer timer_;
    bool shown_ = false;
    QString error_;
};

int run(const Options& options)
{
    hostdb::install();
    const QString path = options.database.isEmpty() ? defaultDatabase() : options.database;
    std::unique_ptr<db::Connection> conn = openDatabase(path, options.database.isEmpty());
    if (db::isServerAddress(path)) takeRole(*conn);
    prepareSession(*conn, options);

    std::unique_ptr<Screenshot> screenshot;
    if (!options.screenshot.isEmpty())
        screenshot = std::make_unique<Screenshot>(options.screenshot);
    {
        Plugin plugin(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libclassificacao_fiscal.so")));
        try {
            plugin.DBSync(nullptr, conn.get(), nullptr);
            plugin.Ex_F_Classificacao_Fiscal(nullptr, 1);
        } catch (...) {
            plugin.LibExit();
            throw;
        }
        plugin.LibExit();
    }
    if (screenshot) {
        if (!screenshot->shown())
            throw std::runtime_error("no window was shown; nothing was saved to " + options.screenshot.toStdString());
        if (!screenshot->error().isEmpty())
            throw std::runtime_error(QStringLiteral("cannot write the picture to %1: %2")
                                         .arg(options.screenshot, screenshot->error())
                                         .toStdString());
        std::printf("Saved %s\n", qPrintable(options.screenshot));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "erp-host: %s\nTry erp-host --help.\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (!options.screenshot.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (!hasDisplay()) {
        std::fputs("erp-host: there is no display (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "Run it under a virtual display, e.g. xvfb-run ./run, or save a picture of the screen\n"
                   "with --screenshot FILE.\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("erp-host"));
    try {
        return run(options);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        std::fprintf(stderr, "erp-host: %s\n", qPrintable(message));
        if (options.screenshot.isEmpty())
            QMessageBox::critical(nullptr, QStringLiteral("erp-host"), message);
        return 1;
    }
}
