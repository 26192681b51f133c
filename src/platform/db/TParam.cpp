/*
 * Finds a query's parameters by name, without case, and carries them over when the statement's
 * names change.
 */
#include "TParam.h"

#include "Exceptions.h"

namespace db {

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : items_)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name)
{
    if (TParam* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TParams::Reset(const QStringList& names)
{
    std::vector<TParam> fresh;
    fresh.reserve(size_t(names.size()));
    for (const QString& name : names) {
        // The copy keeps the bound mark and the old spelling of the name.
        if (TParam* old = FindParam(name)) fresh.push_back(*old);
        else fresh.emplace_back(name);
    }
    // Pointers and references obtained earlier from FindParam or ParamByName end here.
    items_ = std::move(fresh);
}

}  // namespace db
