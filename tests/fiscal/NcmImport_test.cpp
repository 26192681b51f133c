// erp-db ncm import: the federal table merged into a database's local NCM copy with the
// synchronisation's rules, and what it reports.
#include "PluginFixture.h"

#include <QProcess>

namespace {

// The test and the import program take turns on one database: the fixture's connection seeds and
// checks it, and is dropped while the program runs.
struct NcmImport : PluginTest {
    // Runs the import on the fixture's database; its standard output.
    QString Importa(const QString& tabela)
    {
        conn.reset();   // the program opens the database itself
        QProcess p;
        p.start(QStringLiteral(ERP_DB), {QStringLiteral("ncm"), QStringLiteral("import"), path, tabela});
        p.waitForFinished();
        // This is an expectation, not an assertion, because an assertion of this kind cannot stand
        // in a method that returns a value; after a failed run the connection is therefore still
        // reopened below.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Opening gives a new handle, so the database component must be pointed at it before the
        // next exec or scalar; conn keeps the ownership.
        conn = host.open();
        database.SetHandle(conn.get());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(NcmImport, CountsAddedChangedAndUnchangedCodesOfEitherExport)
{
    const QString csv = QStringLiteral(NCM_FIXTURES "/tabela-pequena.csv");
    const QString json = QStringLiteral(NCM_FIXTURES "/tabela-pequena.json");
    // A code the service once sent with another description and an end that the table lifts.
    exec(QStringLiteral("insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, "
                        "codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao) "
                        "values ('01051110', '01051110', 'Reprodutoras', to_date('01/04/2022', 'dd/mm/yyyy'), "
                        "to_date('01/01/2023', 'dd/mm/yyyy'), '01', 1.65, 7.6, to_date('01/03/2024', 'dd/mm/yyyy'))"));

    // The two loaded codes split into one of each kind: 01051190 is missing from the copy and is
    // added, while 01051110 is there with an end date and is changed.
    const QString primeira = Importa(csv);
    EXPECT_TRUE(primeira.contains("tabela-pequena.csv: 2 loaded\n")) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains("skipped 1 (start date not dd/mm/yyyy)")) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains("skipped 1 (wrong number of fields)")) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(": added 1, changed 1, left alone 0 (updated 2024-03-01 00:00:00)")) << primeira.toStdString();
    // The undotted format shows that the changed row kept its own text; only a new code takes
    // format and description from the table.
    EXPECT_EQ(scalar("select descricao || '|' || ncm_formatado from kelba_fis.ncm_ws where ncm = '01051110'"), "Reprodutoras|01051110");
    EXPECT_EQ(scalar("select fim_vigencia from kelba_fis.ncm_ws where ncm = '01051110'"), "<null>");
    EXPECT_EQ(scalar("select descricao from kelba_fis.ncm_ws where ncm = '01051190'"), "Aves da espécie Gallus domesticus, vivas. - Outras; de corte");

    // The repeated code is dropped while the table is read, so two codes are left alone, not
    // three.
    const QString segunda = Importa(json);
    EXPECT_TRUE(segunda.contains("skipped 1 (duplicate NCM)")) << segunda.toStdString();
    EXPECT_TRUE(segunda.contains(": added 0, changed 0, left alone 2 (updated 2024-03-01 00:00:00)")) << segunda.toStdString();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.ncm_ws"), "2");
}

TEST_F(NcmImport, AnUnreadableTableIsRefusedNamingTheFile)
{
    QFile ruim(dir.filePath(QStringLiteral("ruim.json")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    // Neither the array nor the object is closed, so the text cannot be parsed as JSON.
    ruim.write("{\"Nomenclaturas\": [");
    ruim.close();
    conn.reset();
    QProcess p;
    p.start(QStringLiteral(ERP_DB), {QStringLiteral("ncm"), QStringLiteral("import"), path, ruim.fileName()});
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("ruim.json"));
}

}  // namespace
