// `erp-db ncm import` of the federal table (its CSV export, 10,507 codes) into an empty company
// database, against the sqlite3 command-line shell loading the same file with `.import` and filling
// the NCM copy with one INSERT ... SELECT (the heading joined to each code's text, the dates turned to
// ISO), both run as the programs they are, in one run. Each side is a whole process: what is measured
// is the CPU time (user and system) the finished child used, which the "wall" column carries here
// (manual time); the bench's own CPU column measures only this process, which waits.
#include "RatioReporter.h"

#include "ReferenceData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString kTable = QStringLiteral("/ncm/ncm-2025-11.csv");

// The shell's side: the file loaded as it is (after its four lines of preamble), the codes of eight
// digits copied with their heading's text.
const char* const kShellScript = R"(.mode csv
.separator ;
.import --skip 4 %1 federal
CREATE INDEX federal_codigo ON federal("Código");
BEGIN;
INSERT INTO "kelba_fis.ncm_ws" (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia, codigo_situacao_pc_fisica,
  aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao)
SELECT replace(f."Código", '.', ''), f."Código",
       coalesce((SELECT h."Descrição" || ' - ' FROM federal h
                 WHERE h."Código" = substr(f."Código", 1, 2) || '.' || substr(f."Código", 3, 2)), '') || ltrim(f."Descrição", '- '),
       substr(f."Data Início", 7, 4) || '-' || substr(f."Data Início", 4, 2) || '-' || substr(f."Data Início", 1, 2) || ' 00:00:00',
       CASE WHEN substr(f."Data Fim", 7, 4) = '9999' THEN NULL
            ELSE substr(f."Data Fim", 7, 4) || '-' || substr(f."Data Fim", 4, 2) || '-' || substr(f."Data Fim", 1, 2) || ' 00:00:00' END,
       '01', 1.65, 7.6, '2025-11-02 00:00:00'
FROM federal f WHERE length(f."Código") = 10;
COMMIT;
)";

// Runs the program, its output discarded and `input` (if any) as its standard input; returns the
// CPU seconds it used. Fails unless it ends with status 0.
double cpuOf(const std::vector<std::string>& argv, const QString& input = {})
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const QByteArray inputPath = input.toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (!inputPath.isEmpty()) dup2(open(inputPath.constData(), O_RDONLY), 0);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed");
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Fixture {
    QTemporaryDir dir;
    QString empty = dir.filePath(QStringLiteral("vazia.db"));
    QString target = dir.filePath(QStringLiteral("empresa.db"));
    QString script = dir.filePath(QStringLiteral("import.sql"));
    QString table = hostdb::sharedDataDir() + kTable;

    Fixture()
    {
        cpuOf({ERP_DB_PROGRAM, "create", empty.toStdString()});
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the shell's script");
        f.write(QString::fromUtf8(kShellScript).arg(table).toUtf8());
    }
    // A fresh copy of the empty database for the next run.
    void reset()
    {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::remove(target + QStringLiteral("-shm"));
        if (!QFile::copy(empty, target)) throw std::runtime_error("cannot copy the empty database");
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void ImportThroughErpDb(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.reset();
        state.SetIterationTime(cpuOf({ERP_DB_PROGRAM, "ncm", "import", f.target.toStdString(), f.table.toStdString()}));
    }
}

void ImportThroughTheSqliteShell(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.reset();
        state.SetIterationTime(cpuOf({"sqlite3", f.target.toStdString()}, f.script));
    }
}

}  // namespace

// The usual settings, but timed by hand: with the children's CPU time.
auto* ChildCpu(benchmark::internal::Benchmark* b)
{
    return b->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseManualTime()->Iterations(3);
}

BENCHMARK(ImportThroughTheSqliteShell)->Apply([](auto* b) { ChildCpu(b); });
BENCHMARK(ImportThroughErpDb)->Apply([](auto* b) { ChildCpu(b); });

int main(int argc, char** argv)
{
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"ImportThroughErpDb", "ImportThroughTheSqliteShell", 2.0, true}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
