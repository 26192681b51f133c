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

[[noreturn]] void finding(const char* what, const QString& sql)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(sql));
    std::abort();
}

// A line comment in the output would swallow whatever follows it on its line; a positional marker
// must name one of the step's binds.
void checkStep(const SqlStep& step, bool secret)
{
    if (step.sql.contains(QLatin1String("\"sys.set_role\"")) && !secret) finding("a password not seen by carriesSecret", step.sql);
    std::vector<Token> tokens;
    try {
        tokens = tokenize(step.sql);
    } catch (const db::EDatabaseError&) {
        return;   // the output may nest deeper than its input (DECODE, ||): not the host's SQL
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.type == TokenType::Comment && t.text.startsWith(QLatin1String("--"))) finding("a line comment in the translation", step.sql);
        if (t.is(TokenType::Operator, "?")) {
            // SQLite reads ?NNN as far as the ASCII digits go ("?1." is ?1 and a dot).
            const QString next = i + 1 < tokens.size() && tokens[i + 1].type == TokenType::Number ? tokens[i + 1].text : QString();
            qsizetype digits = 0;
            while (digits < next.size() && next[digits] >= u'0' && next[digits] <= u'9') ++digits;
            const int n = next.left(digits).toInt();
            if (n < 1 || n > int(step.binds.size())) finding("a marker without its bind", step.sql);
        }
    }
}

void check(const std::vector<BlockStep>& steps, bool secret)
{
    for (const BlockStep& step : steps) {
        checkStep(step.sql, secret);
        check(step.then, secret);
        check(step.otherwise, secret);
    }
}

}  // namespace

void fuzzTranslator(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool secret = carriesSecret(sql);
    try {
        tokenize(sql);
        check(translate(sql, catalog(), {QStringLiteral("n")}).steps, secret);
    } catch (const db::EDatabaseError&) {
    }
}
