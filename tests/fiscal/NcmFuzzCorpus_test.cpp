// The NCM merge fuzzer's corpus replayed through its entry function: every answer kept there (the
// project's own and each past finding) is merged or refused and leaves the local copy consistent.
#include "FuzzNcmMerge.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(NcmFuzzCorpus, EveryAnswerIsMergedOrRefusedAndTheCopyStaysConsistent)
{
    const QDir corpus(QStringLiteral(ERP_NCM_FUZZ_CORPUS_DIR));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << ERP_NCM_FUZZ_CORPUS_DIR;
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(name.toStdString());
        fuzzNcmMerge(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
}
