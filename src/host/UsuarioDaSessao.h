#pragma once
// The name of the session's user, as the host's database tells it.
#include <QString>

QString UsuarioDaSessao();
