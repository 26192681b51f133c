#include "ServerEngine.h"

#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace db {

namespace {

const ServerEngine* load()
{
    // The engine's library sits beside this one.
    Dl_info self{};
    dladdr(reinterpret_cast<const void*>(&serverEngine), &self);
    const QString path = QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath() + QStringLiteral("/liberp_db_postgresql.so");
    // Never unloaded: connections and their results run its code until the process ends.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) throw EDatabaseError(QStringLiteral("cannot load the server engine: %1").arg(QString::fromLocal8Bit(dlerror())));
    const auto entry = reinterpret_cast<decltype(&erp_db_server_engine)>(dlsym(library, "erp_db_server_engine"));
    if (!entry) throw EDatabaseError(QStringLiteral("%1 is not the server engine").arg(path));
    return entry();
}

}  // namespace

const ServerEngine& serverEngine()
{
    // A load that failed is tried again at the next call.
    static const ServerEngine* const engine = load();
    return *engine;
}

}  // namespace db
