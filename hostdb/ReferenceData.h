#pragma once
// Readers of the public fiscal tables (NCM, CEST, CFOP, CST, revenue natures, FCP, states). The
// files carry known defects; a reader skips what it cannot use and counts why in a LoadReport.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace hostdb {

struct LoadReport {
    QString source;                 // file name, for the summary
    int loaded = 0;
    QMap<QString, int> skipped;     // reason -> rows skipped for it
    QMap<QString, int> repaired;    // reason -> values fixed and kept

    void skip(const QString& reason) { ++skipped[reason]; }
    void repair(const QString& reason) { ++repaired[reason]; }
    int skippedCount() const;
    // One line per reason: "cest-2024.csv: 983 loaded; skipped 4 (blank NCM entry)".
    QStringList summary() const;
};

// RFC 4180 text: quoted fields may hold the separator, doubled quotes and line breaks. A leading BOM is
// dropped.
std::vector<QStringList> parseCsv(const QString& text, QChar separator = QLatin1Char(','));

struct NcmEntry {
    QString code;          // 8 digits
    QString formatted;     // dddd.dd.dd
    QString description;   // heading text, " - ", item text; tags and leading dashes removed
    QDate start;
    QDate end;             // invalid when open-ended
};
struct CestEntry {
    QString code;          // dd.ddd.dd
    QString description;
    QStringList ncms;      // 2 to 8 digits; fewer than 8 means "NCM started by"
};
struct CfopEntry {
    int code = 0;
    QString name;
    QString operation;     // "E" input, "S" output
};
struct CstEntry {
    QString code;          // two digits, leading zero kept
    QString name;
    QString operation;     // "E" or "S"
};
struct NatureEntry {
    QString cst;           // the PIS/COFINS situation it belongs to
    QString code;          // three digits
    QString name;
    QString ncms;          // as the file lists them, for the observation
};
struct FcpEntry {
    QString uf;
    double rate = 0;
};
struct StateEntry {
    QString uf;
    QString name;
    int ibgeCode = 0;
    QString region;
};

struct ReferenceData {
    std::vector<NcmEntry> ncm;
    std::vector<CestEntry> cest;
    std::vector<CfopEntry> cfop;
    std::vector<CstEntry> cstIpi;
    std::vector<CstEntry> cstPisCofins;
    std::vector<NatureEntry> natures;
    std::vector<FcpEntry> fcp;
    std::vector<StateEntry> states;
    std::vector<LoadReport> reports;
};

// The data folder: $ERP_SHARED_DATA_DIR, else the folder configured at build time.
QString sharedDataDir();

// The federal NCM table, from its JSON export or its CSV export (";" separated, after a preamble).
std::vector<NcmEntry> readNcm(const QString& path, LoadReport& report);
// The same, with the date the table says it is in force from ("Vigente em ..."), invalid when it does not.
std::vector<NcmEntry> readNcmTable(const QString& path, LoadReport& report, QDate& validFrom);
std::vector<CestEntry> readCest(const QString& path, LoadReport& report);
std::vector<CfopEntry> readCfop(const QString& path, LoadReport& report);
// cst.csv holds every tax group; `group` picks one ("tax_group_ipi", "tax_group_pis").
std::vector<CstEntry> readCst(const QString& path, const QString& group, LoadReport& report);
std::vector<NatureEntry> readNatures(const QString& path, LoadReport& report);
std::vector<FcpEntry> readFcp(const QString& path, LoadReport& report);
std::vector<StateEntry> readStates(const QString& path, LoadReport& report);

// Every table above from `dir`; throws std::runtime_error when a file is missing or unreadable.
ReferenceData readReferenceData(const QString& dir);

}  // namespace hostdb
