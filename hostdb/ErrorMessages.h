#pragma once
// The text the user reads for a database error (what the error window shows and what
// kelba.pkg_erro.mensagem_erro returns).
#include "db/Exceptions.h"

#include <QHash>
#include <QString>

namespace hostdb {

// The application error number the online accounting check refuses a save with.
inline constexpr int kAccountingRefusal = 20999;

// An application error's message as the host database raises it: the number, then the text for the user.
QString applicationErrorMessage(int number, const QString& text);

// The words the texts use, by lower-case bare name: a table's, a column's, a check constraint's rule.
// The server's kelba.pkg_erro functions hold the same entries.
const QHash<QString, QString>& tableNames();
const QHash<QString, QString>& columnNames();
const QHash<QString, QString>& checkTexts();

// From the error's kind and the names the engine gave; `raw` is the engine's message, quoted when
// the kind has no text of its own.
QString userMessage(const db::EngineErrorDetail& error, const QString& raw);

// For a caller that holds only the raw text: the same texts, the kind read from the text.
QString userMessage(const QString& raw);

}  // namespace hostdb
