#include "FuzzTranslator.h"

#include "db/Exceptions.h"
#include "db/dialect/Secrets.h"
#include "db/dialect/Tokenizer.h"
#include "db/dialect/Translator.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace db::dialect;

namespace {

const Catalog& catalog()
{
    static const QStringList functions{"kelba.pkg_kelba.get_empresa", "kelba.pkg_kelba.set_empresa", "kelba.so_numero"};
    static const Catalog c{[](const QString& n) { return functions.contains(n); },
                           [](const QString& n) { return n == QLatin1String("kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente"); }};
    return c;
}

// A line comment in the output would swallow whatever follows it on its line.
void checkNoLineComment(const QString& sql)
{
    std::vector<Token> tokens;
    try {
        tokens = tokenize(sql);
    } catch (const db::EDatabaseError&) {
        return;   // the output may nest deeper than its input (DECODE, ||): not the host's SQL
    }
    for (const Token& t : tokens) {
        if (t.type == TokenType::Comment && t.text.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "line comment in the translation: %s\n", qPrintable(sql));
            std::abort();
        }
    }
}

void check(const std::vector<BlockStep>& steps)
{
    for (const BlockStep& step : steps) {
        checkNoLineComment(step.sql.sql);
        check(step.then);
        check(step.otherwise);
    }
}

}  // namespace

void fuzzTranslator(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    carriesSecret(sql);
    try {
        tokenize(sql);
        check(translate(sql, catalog(), {QStringLiteral("n")}).steps);
    } catch (const db::EDatabaseError&) {
    }
}
