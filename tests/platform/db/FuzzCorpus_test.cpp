// The fuzzer's corpus replayed through its entry function: every statement kept there (the
// project's own and each past finding) must be translated or refused, never crash.
#include "FuzzTranslator.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(FuzzCorpus, EveryInputIsTranslatedOrRefused)
{
    const QDir corpus(QStringLiteral(ERP_FUZZ_CORPUS_DIR));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << ERP_FUZZ_CORPUS_DIR;
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        fuzzTranslator(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}
