// The criterion fuzzer's corpus replayed through its entry function: every criterion kept there (the
// builder's forms, the attacks found by hand and each past finding) is refused, or leaves the
// filtered statement as built.
#include "FuzzCriterion.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(CriterionFuzzCorpus, EveryCriterionIsRefusedOrStaysInsideItsWhere)
{
    const QDir corpus(QStringLiteral(ERP_CRITERION_FUZZ_CORPUS_DIR));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << ERP_CRITERION_FUZZ_CORPUS_DIR;
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        fuzzCriterion(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}
