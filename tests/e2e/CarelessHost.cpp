// A host that opens the list without a modal loop and ends without LibExit and without unloading the
// plug-in: the process must still end cleanly. Usage: careless_host PLUGIN DATABASE
#include "HostDatabase.h"
#include "HostDb.h"
#include "db/Connection.h"

#include <QApplication>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    hostdb::install();
    // The host's connection outlives its QApplication, as the plug-in's forms may use it to the end.
    const std::unique_ptr<db::Connection> conn = hostdb::openDatabase(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    auto DBSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(plugin, "DBSync"));
    auto Ex_F_Classificacao_Fiscal = reinterpret_cast<void (*)(void*, unsigned char)>(dlsym(plugin, "Ex_F_Classificacao_Fiscal"));
    DBSync(nullptr, conn.get(), nullptr);
    Ex_F_Classificacao_Fiscal(nullptr, 0);
    Ex_F_Classificacao_Fiscal(nullptr, 0);
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
