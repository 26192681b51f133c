// Creating, upgrading and filling database files: all or nothing, and the demo holds what the screens
// need to show.
#include "DatabaseFile.h"
#include "HostDbFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>

namespace {

// Works on real files in temporary directories. The first tests call the create, open and upgrade
// functions directly, and this listing includes hidden files so that a leftover working file would
// be noticed too. Schema runs SQL on the fixture's database to check keys, dependent rows and
// sequences. Demo builds one filled file for its whole suite and opens new connections to it, so a
// test that changed that file would change it for the others.
QStringList filesIn(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

TEST(DatabaseFile, ASecondCreateRefusesAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empresa.db");
    hostdb::createDatabaseFile(path, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    // Closed before the second create, so that this test's own handle plays no part in the
    // refusal, and opened again afterwards to read what is then on disk.
    file.close();

    EXPECT_THROW(hostdb::createDatabaseFile(path, false), std::runtime_error);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    // The directory must hold this one name and nothing else, so the refused create left no second
    // file behind.
    EXPECT_EQ(filesIn(dir), QStringList{"empresa.db"});
}

TEST(DatabaseFile, AnInterruptedCreateLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empresa.db");
    hostdb::DemoOptions options;
    // An exception thrown from the progress callback passes out through createDatabaseFile, which
    // stops the build partway without ending the process.
    options.progress = [](const QString& stage) {
        if (stage == QLatin1String("classifications"))
            throw std::runtime_error("interrupted");
    };
    EXPECT_THROW(hostdb::createDatabaseFile(path, true, options), std::runtime_error);
    EXPECT_TRUE(filesIn(dir).isEmpty()) << filesIn(dir).join(' ').toStdString();

    // The name is free for the next try.
    hostdb::createDatabaseFile(path, false);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(DatabaseFile, UpgradeIsANoOpOnACurrentFileAndRefusesANewerOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empresa.db");
    hostdb::createDatabaseFile(path, false);
    const hostdb::UpgradeResult r = hostdb::upgradeDatabaseFile(path);
    // Both ends of the result equal the latest version, meaning that there was no step to run.
    EXPECT_EQ(r.from, hostdb::latestSchemaVersion());
    EXPECT_EQ(r.to, hostdb::latestSchemaVersion());

    {
        // Records a version one above the latest, for example 6 where the latest is 5. The block
        // closes the connection before the upgrade opens the file.
        auto conn = db::sqlite::Connection::open(path);
        conn->prepare(QStringLiteral("insert into kelba.schema_version (version) values (%1)").arg(hostdb::latestSchemaVersion() + 1)).exec();
    }
    EXPECT_THROW(hostdb::upgradeDatabaseFile(path), db::EDatabaseError);
}

TEST(DatabaseFile, OpeningNeverWaitsForAnotherDesktopsSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empresa.db");
    hostdb::createDatabaseFile(path, false);
    auto writer = hostdb::openDatabaseFile(path);
    // The transaction stays open through both passes of the loop and is rolled back only after
    // them.
    writer->startTransaction();
    // Opens both ways, since the one that may create a file could be tempted to write first.
    // SQLite lets in one writer at a time, so a write on opening would run into the transaction
    // above.
    for (const bool createIfMissing : {false, true}) {
        auto reader = db::sqlite::Connection::open(path, db::sqlite::Connection::Options{QString(), 100, createIfMissing});
        EXPECT_EQ(reader->prepare("select count(*) from dual").query().at(0, 0).toInt(), 1);
    }
    writer->rollback();
}

// A file of schema version 1 holds a hex salt and one salted SHA-256: after the upgrade that password
// still works, and the row is rewritten in the slow format only when the password is set again.
TEST(DatabaseFile, AnUpgradedFileKeepsItsOldRolePasswordUntilItIsSetAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("antiga.db");
    hostdb::install();
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The hash covers the 16 raw salt bytes followed by the password, while the table holds the
    // salt as 32 hex digits. Hashing the digits instead would give a value that the old password
    // does not match.
    const QString legacy = QString::fromLatin1(QCryptographicHash::hash(salt + "ANTIGA", QCryptographicHash::Sha256).toHex());
    {
        auto conn = db::sqlite::Connection::open(path);
        // The quotes make schema and table a single SQLite name with a dot in it; the query
        // further down reaches the same table as kelba.role_password.
        conn->execNative(R"(CREATE TABLE "kelba.role_password" (role VARCHAR2(30) PRIMARY KEY,
                            salt VARCHAR2(64) NOT NULL, hash VARCHAR2(64) NOT NULL))");
        conn->execNative(QStringLiteral("INSERT INTO \"kelba.role_password\" VALUES ('KELBA_USER', '%1', '%2')")
                             .arg(QString::fromLatin1(salt.toHex()), legacy));
        conn->execNative(QStringLiteral("PRAGMA user_version = 1"));
    }
    EXPECT_EQ(hostdb::upgradeDatabaseFile(path).from, 1);

    auto conn = db::sqlite::Connection::open(path);
    // Returns an empty string on success and the error's text otherwise. The password is pasted
    // between double quotes, so it must not contain one.
    auto setRole = [&](const QString& password) {
        try {
            conn->prepare(QStringLiteral("SET ROLE KELBA_USER IDENTIFIED BY \"%1\"").arg(password)).exec();
            return QString();
        } catch (const db::EDatabaseError& e) {
            return e.message();
        }
    };
    // Joins salt and hash into one string, so a change in either column shows in a single
    // comparison.
    auto stored = [&] { return conn->prepare("select salt || ':' || hash from kelba.role_password").query().at(0, 0).toString(); };
    EXPECT_EQ(setRole("ANTIGA"), "");
    // ORA-01979 is Oracle's error for a missing or invalid role password; the password tried
    // differs from the right one in its last letter only.
    EXPECT_NE(setRole("ANTIGO").indexOf("ORA-01979"), -1);
    EXPECT_EQ(stored(), QString::fromLatin1(salt.toHex()) + ':' + legacy) << "checking does not rewrite it";

    hostdb::setRolePassword(*conn, "KELBA_USER", "NOVA");
    // The text starts with the colon because the salt column now contributes nothing: the hash
    // column begins with the name of its format.
    EXPECT_TRUE(stored().startsWith(":pbkdf2-sha256$")) << stored().toStdString();
    EXPECT_NE(setRole("ANTIGA").indexOf("ORA-01979"), -1);
    EXPECT_EQ(setRole("NOVA"), "");
}

// The schema's own rules, beyond what the services tests touch.
struct Schema : HostDbFixture {
    Schema()
    {
        addCodeTables();
        addClassification(1, "2203.00.00");
    }
};

TEST_F(Schema, FcpKeyIsAssignedByTheDatabaseAndDependentRowsGoWithTheClassification)
{
    // An empty QVariant binds a null key, while the next insert leaves the column out altogether.
    // The database has to assign a key in both cases.
    exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal_fcp, id_classificacao_fiscal, uf, "
         "aliquota_fcp, aliquota_icms) values (:id, 1, 'SP', 2, null)",
         {{QStringLiteral("id"), QVariant()}});
    exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (1, 'RJ', 4)");
    // Two distinct keys that are not null show that both rows got one and that the second did not
    // reuse the first.
    EXPECT_EQ(scalar("select count(distinct id_classificacao_fiscal_fcp) from kelba_fis.classificacao_fiscal_fcp "
                     "where id_classificacao_fiscal_fcp is not null"),
              "2");
    exec("insert into kelba_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente, "
         "codigo_situacao_pis_cofins) values (kelba_fis.sq_cf_cliente.nextval, 1, 1, '01')");
    // The key comes from the sequence again and is new, so what violates uniqueness is the
    // repeated pair of classification 1 and customer 1.
    EXPECT_NE(errorOf("insert into kelba_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, "
                      "codigo_cliente, codigo_situacao_pis_cofins) values (kelba_fis.sq_cf_cliente.nextval, 1, 1, '01')")
                  .indexOf("UNIQUE"),
              -1)
        << "one row per classification and customer";

    // At this point two FCP rows and one customer row depend on classification 1, so the zeros
    // below come from this delete.
    exec("delete /*PRG #1500*/ from KELBA_FIS.CLASSIFICACAO_FISCAL where ID_CLASSIFICACAO_FISCAL = 1");
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp"), "0");
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cliente"), "0");
}

TEST_F(Schema, CodesKeepTheirLeadingZerosAndEverySequenceExists)
{
    EXPECT_EQ(scalar("select codigo_situacao_ipi from kelba_fis.situacao_tributaria_ipi"), "50");
    exec("insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao) values ('01', 'Entrada')");
    // A numeric column would turn '01' into 1, so reading back both characters shows that the code
    // is kept as text.
    EXPECT_EQ(scalar("select codigo_situacao_ipi from kelba_fis.situacao_tributaria_ipi where codigo_situacao_ipi = '01'"), "01");
    // A missing sequence would give an error here. The expected 1 is the first value of an unused
    // sequence, so no step of the set-up may draw from these.
    for (const char* sequence : {"KELBA_FIS.SQ_CLASSIFICACAO_FISCAL", "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_CFOP",
                                 "KELBA_FIS.SQ_CLASSIFICACAO_FIS_SEM_IPI", "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC",
                                 "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC_FIS", "kelba_fis.sq_cf_cliente"})
        EXPECT_EQ(scalar(QStringLiteral("select %1.NEXTVAL from dual").arg(QLatin1String(sequence))), "1") << sequence;
}

// One demo file shared by the checks below (building it takes about a second).
class Demo : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, which is why the directory is a static member: it
    // has to outlive the single test objects.
    static void SetUpTestSuite()
    {
        hostdb::install();
        dir_ = new QTemporaryDir;
        hostdb::createDatabaseFile(dir_->filePath("demo.db"), true);
    }
    // Deleting the QTemporaryDir also removes the directory and the demo file in it.
    static void TearDownTestSuite() { delete dir_; }
    // Opens a connection of its own for each call. A query without rows gives an empty string,
    // which toInt() in the callers turns into 0.
    QString scalar(const QString& sql)
    {
        auto conn = db::sqlite::Connection::open(dir_->filePath("demo.db"));
        const db::ResultSet rs = conn->prepare(sql).query();
        return rs.rowCount() ? rs.at(0, 0).toString() : QString();
    }
    static QTemporaryDir* dir_;
};
QTemporaryDir* Demo::dir_ = nullptr;

// A click on "Código CEST" orders the demo's classifications as the host database does: the ones
// without CEST last in ascending order, first in descending order.
TEST_F(Demo, ClassificationsWithoutCestSortLastAscendingAndFirstDescending)
{
    const int empty = scalar("select count(*) from kelba_fis.classificacao_fiscal where codigo_cest is null").toInt();
    // Stops here if few rows lack a CEST, since the order checked below says little without a long
    // run of nulls.
    ASSERT_GT(empty, 1000);
    auto conn = db::sqlite::Connection::open(dir_->filePath("demo.db"));
    for (const bool descending : {false, true}) {
        // SQLite by itself treats nulls as the smallest values and puts them first in ascending
        // order, the opposite of what is expected here.
        const db::ResultSet rs = conn->prepare(QStringLiteral("select codigo_cest from kelba_fis.classificacao_fiscal "
                                                              "order by codigo_cest%1").arg(descending ? " desc" : ""))
                                     .query();
        ASSERT_EQ(rs.rowCount(), 3000);
        // With 1200 empty rows, for example, the run covers rows 1800 to 2999 in ascending order
        // and 0 to 1199 in descending order.
        const int firstEmpty = descending ? 0 : 3000 - empty;
        for (int row = 0; row < rs.rowCount(); ++row) {
            const bool inEmptyRun = row >= firstEmpty && row < firstEmpty + empty;
            // Asserts instead of expecting, so a wrong order stops at the first bad row and does
            // not report thousands.
            ASSERT_EQ(rs.at(row, 0).isNull(), inEmptyRun) << "row " << row << (descending ? " descending" : " ascending");
        }
    }
}

TEST_F(Demo, HoldsWhatTheScreensAndToolsNeed)
{
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal"), "3000");
    // Some divergent CESTs, with and without a suggestion.
    EXPECT_GE(scalar("select count(*) from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente('0', 0)) c").toInt(), 5);
    EXPECT_GE(scalar("select count(*) from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente('0', 0)) c "
                     "where codigo_cest_sugerido is null").toInt(), 1);
    // Expired classifications still used by materials.
    EXPECT_GE(scalar("select count(*) from kelba_mat.material m, kelba_fis.classificacao_fiscal c where "
                     "c.id_classificacao_fiscal = m.id_classificacao_fiscal and c.fim_vigencia <= trunc(sysdate)").toInt(), 10);
    // Dependent rows of every kind.
    for (const char* table : {"classificacao_fiscal_cfop", "classificacao_fis_sem_ipi", "classificacao_fiscal_pc",
                              "classificacao_fiscal_pc_fisica", "classificacao_fiscal_cliente", "classificacao_fiscal_fcp"})
        EXPECT_GT(scalar(QStringLiteral("select count(*) from kelba_fis.%1").arg(QLatin1String(table))).toInt(), 10) << table;
    // Natures belong to the output situations that require them.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal c, kelba_fis.natureza_receita_pis_cofins n "
                     "where n.id_natureza_receita_pis_cofins = c.id_natureza_receita_pis_cofins "
                     "and n.codigo_situacao_pis_cofins <> c.codigo_situacao_pis_cofins"),
              "0");
    // New classifications continue after the demo's keys.
    EXPECT_EQ(scalar("select kelba_fis.sq_classificacao_fiscal.nextval from dual"), "3001");

    auto conn = db::sqlite::Connection::open(dir_->filePath("demo.db"));
    const db::ResultSet logo = conn->prepare("select logotipo from kelba_fis.empresa where codigo_empresa = 1").query();
    // Decoding must succeed as BMP: fromData gives a null image when the bytes are not a readable
    // bitmap of that format.
    EXPECT_FALSE(QImage::fromData(logo.at(0, 0).toByteArray(), "BMP").isNull());
}

TEST_F(Demo, TheSameSeedGivesTheSameData)
{
    QTemporaryDir other;
    hostdb::DemoOptions options;
    // The shared file was built with default options and holds 3000 classifications, so the count
    // must be the same here for the two digests to agree.
    options.classifications = 3000;
    hostdb::createDatabaseFile(other.filePath("demo.db"), true, options);
    auto digest = [](const QString& path) {
        auto conn = db::sqlite::Connection::open(path);
        // The fixed order by key is needed because the digest depends on the sequence in which the
        // cells are added.
        const db::ResultSet rs = conn->prepare("select id_classificacao_fiscal, codigo_ncm, codigo_cest, aliquota_ipi, "
                                               "codigo_situacao_pis_cofins, fim_vigencia from kelba_fis.classificacao_fiscal "
                                               "order by id_classificacao_fiscal")
                                     .query();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Each cell is closed with "|", so that values cannot run together: without it "1" and
        // "23" would hash like "12" and "3".
        for (int r = 0; r < rs.rowCount(); ++r)
            for (int c = 0; c < rs.columns.size(); ++c)
                hash.addData(rs.at(r, c).toString().toUtf8() + '|');
        return hash.result();
    };
    EXPECT_EQ(digest(other.filePath("demo.db")), digest(dir_->filePath("demo.db")));
}

}  // namespace
