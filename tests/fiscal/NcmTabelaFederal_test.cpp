// The official federal NCM table reads the same from its JSON and its CSV export.
#include "NcmTabelaFederal.h"
#include "ReferenceData.h"

#include <gtest/gtest.h>

namespace {

// Both exports are compared position by position, so the order of the codes has to agree as well
// as their values.
TEST(NcmTabelaFederal, TheOfficialTableIsTheSameFromEitherExport)
{
    const QString pasta = hostdb::sharedDataDir() + QStringLiteral("/ncm/");
    const NcmTabelaFederal json = LeTabelaFederal(pasta + QStringLiteral("ncm-2025-11.json"));
    const NcmTabelaFederal csv = LeTabelaFederal(pasta + QStringLiteral("ncm-2025-11.csv"));
    EXPECT_EQ(json.momento, QDateTime(QDate(2025, 11, 2), QTime(0, 0)));
    EXPECT_EQ(csv.momento, json.momento);
    EXPECT_EQ(csv.relatorio.skippedCount(), 0);
    ASSERT_EQ(json.objetos.size(), 10507u);
    // The loop indexes both lists with one counter, so unequal lengths must end the test here.
    ASSERT_EQ(csv.objetos.size(), json.objetos.size());
    int diferentes = 0;
    for (size_t i = 0; i < json.objetos.size(); ++i) {
        // Each difference is counted but only the first three are printed: with five, three
        // failures name their codes and the final check reports 5.
        if (json.objetos[i].ParaJson() != csv.objetos[i].ParaJson() && ++diferentes <= 3)
            ADD_FAILURE() << json.objetos[i].ncm.toStdString() << ": " << json.objetos[i].descricao.toStdString()
                          << " | " << csv.objetos[i].descricao.toStdString();
    }
    EXPECT_EQ(diferentes, 0);
}

}  // namespace
