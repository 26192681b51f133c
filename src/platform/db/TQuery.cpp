#include "TQuery.h"

#include "TDatabase.h"
#include "TUpdateSQL.h"
#include "dialect/Tokenizer.h"
#include "Connection.h"
#include "LruCache.h"
#include "Statement.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace db {

namespace {

TFieldType fieldType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return TFieldType::String;
    case ColumnKind::Float: return TFieldType::Float;
    case ColumnKind::Integer: return TFieldType::Integer;
    case ColumnKind::DateTime: return TFieldType::DateTime;
    case ColumnKind::Memo: return TFieldType::Memo;
    case ColumnKind::Blob: return TFieldType::Blob;
    case ColumnKind::Unknown: break;
    }
    return TFieldType::Unknown;
}

// Parameter names of a statement text, in order of first appearance (as the client sees them,
// before any translation).
QStringList readParameterNames(const QString& sql)
{
    QStringList names;
    QSet<QString> seen;
    try {
        for (const dialect::Token& t : dialect::tokenize(sql)) {
            if (t.type != dialect::TokenType::Bind) continue;
            const QString name = t.text.mid(1);
            if (!seen.contains(name.toLower())) {
                seen.insert(name.toLower());
                names.append(name);
            }
        }
    } catch (const EDatabaseError&) {
        // A statement still being written line by line; it is checked again when it runs.
    }
    return names;
}

// The same texts are opened over and over (a lookup per record, a query per row of a loop): their
// names are read once, not tokenized for every query made of them.
QStringList parameterNames(const QString& sql)
{
    thread_local LruCache<QStringList> known(256);
    if (const QStringList* names = known.find(sql)) return *names;
    return known.insert(sql, readParameterNames(sql), [](const QStringList&) { return true; });
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QVariant typed(const TParam& p)
{
    const QVariant& v = p.Value();
    if (p.IsNull()) return QVariant();
    switch (p.DataType()) {
    case TFieldType::Float:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return v.toDouble();
    case TFieldType::Integer:
        return v.toLongLong();
    case TFieldType::String:
    case TFieldType::Memo:
        return variantToText(v).isEmpty() ? QVariant() : (v.typeId() == QMetaType::QString ? v : QVariant(p.AsString()));
    default:
        return v;
    }
}

// What one read brings: more than a screen of a grid, little enough to cost nothing noticeable.
constexpr int kFetchRows = 256;

// Another desktop changed or deleted the row since it was read. Typed as a save conflict with the
// host's first application error number; the technical text keeps the host database's form.
EDBEngineError changedByAnotherUser()
{
    EngineErrorDetail detail;
    detail.kind = ErrorKind::SaveConflict;
    detail.number = 20000;
    detail.text = QStringLiteral(
        "O registro foi alterado ou excluído por outro usuário depois de ser lido. Os valores digitados "
        "continuam na tela: recarregue o registro, confira os valores e grave novamente.");
    const QString message = QStringLiteral("ORA-%1: %2").arg(detail.number).arg(detail.text);
    return EDBEngineError(message, 0, std::move(detail));
}

// True when the statement's last clause is its own ORDER BY (not one inside parentheses), with no
// LIMIT, FOR UPDATE or set operation after it: columns may then be added to it, and a limit after it.
bool endsInOrderBy(const QString& sql)
{
    std::vector<dialect::Token> tokens;
    try {
        tokens = dialect::tokenize(sql);
    } catch (const EDatabaseError&) {
        return false;
    }
    bool ordered = false;
    for (int i = 0; i < int(tokens.size()); ++i) {
        const dialect::Token& t = tokens[size_t(i)];
        if (!t.significant()) continue;
        if (t.type == dialect::TokenType::LParen) {
            if (t.partner < 0) return false;
            i = t.partner;
        } else if (t.isWord("ORDER")) {
            const int by = dialect::nextSignificant(tokens, i + 1, int(tokens.size()));
            ordered = by < int(tokens.size()) && tokens[size_t(by)].isWord("BY");
        } else if (t.type == dialect::TokenType::Semicolon) {
            return false;
        } else {
            for (const char* word : {"LIMIT", "OFFSET", "FETCH", "FOR", "UNION", "INTERSECT", "MINUS", "EXCEPT"})
                if (t.isWord(word)) ordered = false;
        }
    }
    return ordered;
}

}  // namespace

static std::vector<TQuery*>& liveQueries()
{
    static std::vector<TQuery*> list;
    return list;
}

TQuery::TQuery(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
    sql_.OnChange = [this] { sqlChanged(); };
    liveQueries().push_back(this);
}

TQuery::~TQuery()
{
    std::erase(liveQueries(), this);
    state_ = TDataSetState::Inactive;   // no events while going away
}

void TQuery::CloseDatasetsOf(const TDatabase* database)
{
    const std::vector<TQuery*> queries = liveQueries();
    for (TQuery* q : queries)
        if (q->Active() && TDatabase::Find(q->DatabaseName) == database) q->Close();
}

TDatabase* TQuery::Database() const
{
    TDatabase* database = TDatabase::Find(DatabaseName);
    if (!database) throw EDatabaseError(QStringLiteral("%1: unknown database '%2'").arg(objectName(), DatabaseName));
    return database;
}

Connection& TQuery::connection() const
{
    TDatabase* database = Database();
    if (!database->Connected()) database->Open();
    return database->connection();
}

Statement TQuery::prepared() { return prepared(sql_.Text()); }

Statement TQuery::prepared(const QString& sql)
{
    if (ReadOnlyScope.isEmpty()) return connection().prepare(sql, numericParams());
    return connection().prepareReadOnly(sql, ReadOnlyScope, numericParams());
}

void TQuery::sqlChanged()
{
    if (Active()) Close();
    // A statement is often written line by line: its parameters are read from the text once, when
    // they are first needed. Emptied, it keeps no value.
    paramsStale_ = sql_.Count() > 0;
    if (!paramsStale_) params_.Reset({});
}

TParams& TQuery::params()
{
    if (paramsStale_) {
        params_.Reset(parameterNames(sql_.Text()));
        paramsStale_ = false;
    }
    return params_;
}

// The parameters that hold numbers: compared with a text, they compare as numbers.
QSet<QString> TQuery::numericParams()
{
    QSet<QString> names;
    for (int i = 0; i < params().Count(); ++i) {
        const TParam& p = params_.Items(i);
        if (!p.IsNull() && isNumber(typed(p))) names.insert(p.Name().toLower());
    }
    return names;
}

void TQuery::bindParams(Statement& st)
{
    for (const QString& name : st.paramNames()) {
        TParam* p = params().FindParam(name);
        if (!p || !p->Bound()) throw EDatabaseError(QStringLiteral("%1: no value for parameter '%2'").arg(objectName(), name));
        st.bind(name, typed(*p));
    }
}

// --- opening and running ----------------------------------------------------------------------

void TQuery::Prepare()
{
    // Asking the engine about the statement's rows prepares it: a misspelt table shows here.
    Statement st = prepared();
    st.returnsRows();
}

void TQuery::Open()
{
    if (Active()) return;
    Statement st = prepared();
    bindParams(st);
    if (!st.returnsRows()) throw EDatabaseError(QStringLiteral("%1: the statement returns no rows; use ExecSQL").arg(objectName()));
    openResult(std::make_unique<ResultSet>(st.open()));
}

void TQuery::OpenFirstPageLimited(const QStringList& fieldNames)
{
    if (Active()) return;
    const QString sql = sql_.Text();
    if (fieldNames.isEmpty() || !endsInOrderBy(sql)) return Open();
    const QString whole = sql + QStringLiteral("\r\n, ") + tieBreak(fieldNames);
    Statement page = prepared(whole + QStringLiteral("\r\nLIMIT %1").arg(kFetchRows));
    bindParams(page);
    if (!page.returnsRows()) throw EDatabaseError(QStringLiteral("%1: the statement returns no rows; use ExecSQL").arg(objectName()));
    auto rs = std::make_unique<ResultSet>(page.open());
    // Bound now: the rest reads with the values the first page was read with.
    auto rest = std::make_unique<Statement>(prepared(whole));
    bindParams(*rest);
    openResult(std::move(rs), std::move(rest));
}

// The engine evaluates every item of an ORDER BY for every row it sorts: a key, when the update
// object names one, costs far less than every column.
QString TQuery::tieBreak(const QStringList& fieldNames) const
{
    QStringList key;
    if (UpdateObject) {
        const QString text = UpdateObject->DeleteSQL.Text().trimmed().isEmpty() ? UpdateObject->ModifySQL.Text() : UpdateObject->DeleteSQL.Text();
        for (const QString& param : parameterNames(text)) {
            if (!param.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) continue;
            const auto field = std::find_if(fieldNames.begin(), fieldNames.end(),
                                            [&](const QString& f) { return f.compare(param.mid(4), Qt::CaseInsensitive) == 0; });
            if (field == fieldNames.end()) {
                key.clear();   // not a column of this result: no key to rely on
                break;
            }
            key << QLatin1Char('"') + QString(*field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        }
    }
    if (key.isEmpty())
        for (int c = 1; c <= fieldNames.size(); ++c) key << QString::number(c);
    return key.join(QStringLiteral(", "));
}

void TQuery::openResult(std::unique_ptr<ResultSet> rs, std::unique_ptr<Statement> wholeAfterPage)
{
    rs->fetch(kFetchRows);   // the first read also settles the types of expression columns
    // A page that came short is the whole result.
    if (rs->rowCount() == kFetchRows) wholeAfterPage_ = std::move(wholeAfterPage);
    fields_.clear();
    for (int c = 0; c < rs->columns.size(); ++c)
        fields_.push_back(std::make_unique<TField>(this, c, rs->columns[c], fieldType(rs->kinds[size_t(c)])));
    rows_.clear();
    rows_.resize(size_t(rs->rowCount()));
    for (size_t r = 0; r < rows_.size(); ++r) rows_[r].source = int(r);
    result_ = std::move(rs);
    deleted_.clear();
    pending_ = 0;
    current_ = 0;
    passed_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    setState(TDataSetState::Browse);
    if (AfterOpen) AfterOpen(*this);
    scrolled();
}

void TQuery::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    rows_.clear();
    deleted_.clear();
    pending_ = 0;
    for (auto& applied : applied_) applied.reset();   // they point at the fields going now
    fields_.clear();
    result_.reset();
    wholeAfterPage_.reset();
    editBuffer_ = Row{};
    current_ = 0;
    passed_ = 0;
    bof_ = eof_ = true;
    setState(TDataSetState::Inactive);
    emit recordChanged();
}

void TQuery::ExecSQL()
{
    Statement st = prepared();
    bindParams(st);
    rowsAffected_ = st.exec();
}

// --- reading on ------------------------------------------------------------------------------------

bool TQuery::AllFetched() const { return !result_ || (result_->complete() && !wholeAfterPage_); }

// Rows read now join the end of the records; a record being inserted keeps its place.
int TQuery::fetch(int rows)
{
    if (AllFetched()) return 0;
    const int before = result_->rowCount();
    int got = result_->fetch(rows);
    if (got == 0 && wholeAfterPage_) got = readPastFirstPage(rows);
    if (got == 0) return 0;
    const int first = int(rows_.size()) + (state_ == TDataSetState::Insert ? 1 : 0);
    for (int r = 0; r < got; ++r) rows_.push_back(Row{before + r, TUpdateStatus::Unmodified, {}, {}});
    emit rowsInserted(first, got);
    return got;
}

// The whole statement replaces the first page's result: its first rows are that page's, in the same
// order, so every record read so far keeps its place and the rest follows without a duplicate or a gap.
int TQuery::readPastFirstPage(int rows)
{
    const std::unique_ptr<Statement> whole = std::move(wholeAfterPage_);
    auto rs = std::make_unique<ResultSet>(whole->open());
    const int page = result_->rowCount();
    rs->fetch(page + rows);
    result_ = std::move(rs);
    return std::max(0, result_->rowCount() - page);
}

bool TQuery::fetchUpTo(int rowCount)
{
    while (int(rows_.size()) < rowCount)
        if (fetch(std::max(kFetchRows, rowCount - int(rows_.size()))) == 0) return false;
    return true;
}

bool TQuery::FetchMore() { return fetch(kFetchRows) > 0; }

void TQuery::FetchAll()
{
    refuseUnidirectional("reading every row");
    while (fetch(16 * kFetchRows) > 0) {}
}

int TQuery::RecordCount()
{
    refuseUnidirectional("RecordCount");
    FetchAll();
    return LoadedCount();
}

// --- navigation -------------------------------------------------------------------------------------

void TQuery::checkActive() const
{
    if (!Active()) throw EDatabaseError(QStringLiteral("%1: cannot perform this operation on a closed dataset").arg(objectName()));
}

void TQuery::refuseUnidirectional(const char* operation) const
{
    if (Unidirectional)
        throw EDatabaseError(QStringLiteral("%1: %2 is not possible on a dataset read forward only: the records passed are not kept")
                                 .arg(objectName(), QLatin1String(operation)));
}

bool TQuery::nextPage()
{
    if (fetch(kFetchRows) == 0) return false;
    // The records up to the current one are passed: they go, from here and from the result.
    const int gone = current_ + 1;
    rows_.erase(rows_.begin(), rows_.begin() + gone);
    result_->discardRows(gone);
    for (Row& row : rows_) row.source -= gone;
    passed_ += gone;
    current_ = -1;
    emit rowsRemoved(0, gone);
    return true;
}

void TQuery::scrolled()
{
    emit recordChanged();
    if (AfterScroll) AfterScroll(*this);
}

void TQuery::First()
{
    checkActive();
    if (passed_ > 0) refuseUnidirectional("First");
    if (state_ != TDataSetState::Browse) Post();
    current_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    scrolled();
}

void TQuery::Last()
{
    checkActive();
    refuseUnidirectional("Last");
    if (state_ != TDataSetState::Browse) Post();
    FetchAll();
    current_ = rows_.empty() ? 0 : int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    scrolled();
}

void TQuery::Next()
{
    checkActive();
    if (state_ != TDataSetState::Browse) Post();
    bof_ = false;
    if (current_ + 1 < int(rows_.size()) || (Unidirectional ? nextPage() : fetchUpTo(current_ + 2))) {
        ++current_;
        eof_ = false;
    } else {
        eof_ = true;
    }
    scrolled();
}

void TQuery::Prior()
{
    checkActive();
    refuseUnidirectional("Prior");
    if (state_ != TDataSetState::Browse) Post();
    eof_ = false;
    if (current_ > 0) {
        --current_;
        bof_ = false;
    } else {
        bof_ = true;
    }
    scrolled();
}

void TQuery::SetRecNo(int recNo)
{
    checkActive();
    if (Unidirectional) {
        if (recNo < RecNo()) refuseUnidirectional("going back to an earlier record");
        while (RecNo() < recNo && !eof_) Next();
        return;
    }
    if (rows_.empty() || recNo < 1 || !fetchUpTo(recNo) || recNo == current_ + 1) return;
    if (state_ != TDataSetState::Browse) Post();
    current_ = recNo - 1;
    bof_ = eof_ = false;
    scrolled();
}

bool TQuery::Locate(const QStringList& fieldNames, const QVariantList& values, bool caseInsensitive)
{
    checkActive();
    refuseUnidirectional("Locate");
    std::vector<int> indexes;
    for (const QString& name : fieldNames) indexes.push_back(FieldByName(name).Index());
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t r = 0; r < rows_.size() || fetchUpTo(int(r) + 1); ++r) {
        bool all = true;
        for (size_t k = 0; k < indexes.size() && all; ++k) {
            const QVariant have = rowValue(rows_[r], indexes[k]);
            all = variantToText(have).compare(variantToText(values.value(int(k))), cs) == 0;
        }
        if (all) {
            if (state_ != TDataSetState::Browse) Post();
            current_ = int(r);
            bof_ = eof_ = false;
            scrolled();
            return true;
        }
    }
    return false;
}

// --- fields -------------------------------------------------------------------------------------------

TField* TQuery::FindField(const QString& name)
{
    for (auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField& TQuery::FieldByName(const QString& name)
{
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QVariant TQuery::rowValue(const Row& row, int field) const
{
    if (!row.values.empty()) return row.values[size_t(field)];
    if (row.source < 0 || !result_) return QVariant();
    return result_->at(row.source, field);
}

std::vector<QVariant> TQuery::materialize(const Row& row) const
{
    if (!row.values.empty()) return row.values;
    std::vector<QVariant> values(fields_.size());
    for (size_t f = 0; f < values.size(); ++f) values[f] = rowValue(row, int(f));
    return values;
}

QVariant TQuery::value(int field) const
{
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return editBuffer_.values[size_t(field)];
    if (rows_.empty() || state_ == TDataSetState::Inactive) return QVariant();
    return rowValue(rows_[size_t(current_)], field);
}

QVariant TQuery::valueAt(int row, int field) const
{
    if (state_ == TDataSetState::Insert) {
        const int at = insertPosition();
        if (row == at) return editBuffer_.values[size_t(field)];
        if (row > at) --row;
    } else if (state_ == TDataSetState::Edit && row == current_) {
        return editBuffer_.values[size_t(field)];
    }
    if (row < 0 || row >= int(rows_.size())) return QVariant();
    return rowValue(rows_[size_t(row)], field);
}

QVariant TQuery::readValueAt(int row, int field) const
{
    if (state_ == TDataSetState::Insert) {
        const int at = insertPosition();
        if (row == at) return QVariant();
        if (row > at) --row;
    }
    if (row < 0 || row >= int(rows_.size())) return QVariant();
    const Row& read = rows_[size_t(row)];
    return read.source < 0 || !result_ ? QVariant() : result_->at(read.source, field);
}

QVariant TQuery::oldValue(int field) const
{
    if (state_ == TDataSetState::Insert || rows_.empty()) return QVariant();
    const Row& row = rows_[size_t(current_)];
    if (row.status == TUpdateStatus::Inserted) return QVariant();
    return row.old.empty() ? rowValue(row, field) : row.old[size_t(field)];
}

void TQuery::setValue(int field, const QVariant& value)
{
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("%1: dataset not in edit or insert mode").arg(objectName()));
    editBuffer_.values[size_t(field)] = value;
    emit fieldChanged(fields_[size_t(field)].get());
}

// --- editing ------------------------------------------------------------------------------------------

void TQuery::setState(TDataSetState state)
{
    if (state_ == state) return;
    state_ = state;
    emit stateChanged();
}

void TQuery::Insert() { startInsert(false); }

void TQuery::Append() { startInsert(true); }

void TQuery::startInsert(bool append)
{
    checkActive();
    refuseUnidirectional("inserting");
    if (state_ != TDataSetState::Browse) Post();
    if (append) FetchAll();   // the new record goes after the last one
    if (append && !rows_.empty()) current_ = int(rows_.size()) - 1;
    appending_ = append;
    editBuffer_ = Row{};
    editBuffer_.values.resize(fields_.size());
    editBuffer_.status = TUpdateStatus::Inserted;
    for (auto& f : fields_) f->modified_ = false;
    // The new record takes its row before anyone hears of the new state.
    state_ = TDataSetState::Insert;
    const int at = insertPosition();
    emit rowsInserted(at, 1);
    emit stateChanged();
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        editBuffer_ = Row{};
        appending_ = false;
        state_ = TDataSetState::Browse;
        emit rowsRemoved(at, 1);
        emit stateChanged();
        emit recordChanged();
        throw;
    }
    emit recordChanged();
    if (AfterInsert) AfterInsert(*this);
}

void TQuery::Edit()
{
    checkActive();
    refuseUnidirectional("editing");
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
    if (rows_.empty()) {
        Append();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    editBuffer_ = rows_[size_t(current_)];
    editBuffer_.values = materialize(editBuffer_);
    for (auto& f : fields_) f->modified_ = false;
    setState(TDataSetState::Edit);
    emit recordChanged();
}

void TQuery::Post()
{
    checkActive();
    if (state_ == TDataSetState::Browse) return;
    if (BeforePost) BeforePost(*this);
    const bool inserting = state_ == TDataSetState::Insert;
    Row row = editBuffer_;
    if (!inserting) {
        const Row& stored = rows_[size_t(current_)];
        if (row.old.empty()) row.old = materialize(stored);   // keep the values as read
        if (row.status == TUpdateStatus::Unmodified) row.status = TUpdateStatus::Modified;
    }
    if (!CachedUpdates) {
        if (!UpdateObject) throw EDatabaseError(QStringLiteral("%1: cannot modify a read-only dataset").arg(objectName()));
        applyRow(row, inserting ? TUpdateKind::Insert : TUpdateKind::Modify);
        row.old.clear();
        row.status = TUpdateStatus::Unmodified;
    }
    const bool pending = row.status != TUpdateStatus::Unmodified;
    if (inserting) {
        const int at = insertPosition();
        rows_.insert(rows_.begin() + at, std::move(row));
        current_ = at;
        pending_ += pending;
    } else {
        pending_ += int(pending) - int(currentPending());
        rows_[size_t(current_)] = std::move(row);
    }
    appending_ = false;
    editBuffer_ = Row{};
    for (auto& f : fields_) f->modified_ = false;
    bof_ = eof_ = false;
    setState(TDataSetState::Browse);
    emit recordChanged();
    if (AfterPost) AfterPost(*this);
}

void TQuery::Cancel()
{
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    const bool inserting = state_ == TDataSetState::Insert;
    const int at = insertPosition();
    editBuffer_ = Row{};
    appending_ = false;
    for (auto& f : fields_) f->modified_ = false;
    eof_ = rows_.empty();
    if (inserting) {
        state_ = TDataSetState::Browse;
        emit rowsRemoved(at, 1);
        emit stateChanged();
    } else {
        setState(TDataSetState::Browse);
    }
    emit recordChanged();
    if (AfterCancel) AfterCancel(*this);
}

void TQuery::Delete()
{
    checkActive();
    refuseUnidirectional("deleting");
    if (state_ == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) throw EDatabaseError(QStringLiteral("%1: cannot perform this operation on an empty dataset").arg(objectName()));
    if (BeforeDelete) BeforeDelete(*this);
    if (state_ == TDataSetState::Edit) Cancel();
    Row row = rows_[size_t(current_)];
    row.values = materialize(row);
    if (!CachedUpdates) {
        if (!UpdateObject) throw EDatabaseError(QStringLiteral("%1: cannot modify a read-only dataset").arg(objectName()));
        applyRow(row, TUpdateKind::Delete);
    } else if (row.status != TUpdateStatus::Inserted) {
        row.status = TUpdateStatus::Deleted;
        deleted_.push_back(std::move(row));
    }
    const int removed = current_;
    pending_ -= currentPending();
    rows_.erase(rows_.begin() + current_);
    emit rowsRemoved(removed, 1);
    // The last record read went: read on, so that the one after it (if any) becomes current.
    if (current_ >= int(rows_.size())) fetch(kFetchRows);
    if (current_ >= int(rows_.size())) current_ = std::max(0, int(rows_.size()) - 1);
    eof_ = rows_.empty();
    bof_ = rows_.empty();
    emit recordChanged();
    if (AfterDelete) AfterDelete(*this);
}

// --- cached updates -------------------------------------------------------------------------------------

// Rows written one after another (an import, a tool's apply loop) reuse their statement: it is made
// again only when the update object's text, the connection or the parameters that hold numbers
// change, so that a row costs its binds and its run, not building, tokenizing and looking up its text.
struct TQuery::AppliedStatement {
    QStringList lines;               // the update object's text it was made from
    const Connection* connection = nullptr;
    std::vector<bool> numeric;       // which parameters held numbers
    QStringList names;               // the parameters, as written
    std::vector<int> fields;         // the field each one takes its value from
    std::vector<bool> old;           // ... its value as read (:OLD_X)
    std::optional<Statement> statement;
};

TQuery::AppliedStatement& TQuery::appliedStatement(TUpdateKind kind, const Row& row)
{
    const TStrings& text = kind == TUpdateKind::Modify   ? UpdateObject->ModifySQL
                           : kind == TUpdateKind::Insert ? UpdateObject->InsertSQL
                                                         : UpdateObject->DeleteSQL;
    std::unique_ptr<AppliedStatement>& applied = applied_[int(kind)];
    Connection& conn = connection();
    const bool sameText = applied && applied->connection == &conn && applied->lines == text.Lines();
    if (!sameText) {
        auto made = std::make_unique<AppliedStatement>();
        made->lines = text.Lines();
        made->connection = &conn;
        if (text.Count() > 0) {
            const QString sql = kind == TUpdateKind::Modify ? UpdateObject->Guarded().sql : text.Text();
            // The names come from the statement's translation, kept per text.
            made->names = conn.prepare(sql).paramNames();
            auto fieldIndex = [this](const QString& name) {
                // Names of another length never match: most fields are passed over without comparing.
                for (size_t i = 0; i < fields_.size(); ++i)
                    if (fields_[i]->FieldName().size() == name.size() && fields_[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                        return int(i);
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
            };
            for (const QString& name : made->names) {
                const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
                made->fields.push_back(fieldIndex(old ? name.mid(4) : name));
                made->old.push_back(old);
            }
        }
        applied = std::move(made);
    }
    if (applied->lines.isEmpty()) return *applied;   // nothing to write for this kind of change
    std::vector<bool> numeric(size_t(applied->names.size()));
    for (size_t i = 0; i < numeric.size(); ++i) {
        const size_t field = size_t(applied->fields[i]);
        numeric[i] = isNumber(applied->old[i] && !row.old.empty() ? row.old[field] : row.values[field]);
    }
    if (!applied->statement || numeric != applied->numeric) {
        QSet<QString> names;
        for (size_t i = 0; i < numeric.size(); ++i)
            if (numeric[i]) names.insert(applied->names[qsizetype(i)].toLower());
        const QString sql = kind == TUpdateKind::Modify ? UpdateObject->Guarded().sql : text.Text();
        applied->statement.reset();
        applied->statement.emplace(conn.prepare(sql, names));
        applied->numeric = std::move(numeric);
    }
    return *applied;
}

void TQuery::applyRow(Row& row, TUpdateKind kind)
{
    if (!UpdateObject) throw EDatabaseError(QStringLiteral("%1: no update object to apply the changes").arg(objectName()));
    AppliedStatement& applied = appliedStatement(kind, row);
    if (!applied.statement) return;   // nothing to write for this kind of change
    Statement& st = *applied.statement;
    for (qsizetype i = 0; i < applied.names.size(); ++i) {
        const size_t field = size_t(applied.fields[size_t(i)]);
        st.bind(applied.names[i], applied.old[size_t(i)] && !row.old.empty() ? row.old[field] : row.values[field]);
    }
    rowsAffected_ = st.exec();
    if (rowsAffected_ == 0 && kind == TUpdateKind::Modify) throw changedByAnotherUser();
    if (rowsAffected_ != 1) throw EDatabaseError(QStringLiteral("Update failed"));
}

void TQuery::ApplyUpdates()
{
    checkActive();
    if (state_ != TDataSetState::Browse) Post();
    for (Row& row : deleted_) applyRow(row, TUpdateKind::Delete);
    auto apply = [this](Row& row) {
        applyRow(row, row.status == TUpdateStatus::Inserted ? TUpdateKind::Insert : TUpdateKind::Modify);
    };
    // Screens write each record as it is posted: the one change is then the current record's, and
    // the records read are not gone through for it.
    if (pending_ == 1 && currentPending()) {
        apply(rows_[size_t(current_)]);
        return;
    }
    int left = pending_;
    for (auto row = rows_.begin(); left > 0 && row != rows_.end(); ++row) {
        if (row->status == TUpdateStatus::Unmodified) continue;
        apply(*row);
        --left;
    }
}

void TQuery::CommitUpdates()
{
    auto commit = [](Row& row) {
        row.status = TUpdateStatus::Unmodified;
        row.old.clear();
    };
    if (pending_ == 1 && currentPending()) {
        commit(rows_[size_t(current_)]);
    } else {
        for (auto row = rows_.begin(); pending_ > 0 && row != rows_.end(); ++row) {
            if (row->status == TUpdateStatus::Unmodified) continue;
            commit(*row);
            --pending_;
        }
    }
    pending_ = 0;
    deleted_.clear();
}

bool TQuery::currentPending() const
{
    return current_ >= 0 && size_t(current_) < rows_.size() && rows_[size_t(current_)].status != TUpdateStatus::Unmodified;
}

void TQuery::CancelUpdates()
{
    Cancel();
    std::vector<Row> kept;
    for (Row& row : rows_) {
        if (row.status == TUpdateStatus::Inserted) continue;
        if (row.status == TUpdateStatus::Modified) row.values = row.old;
        row.old.clear();
        row.status = TUpdateStatus::Unmodified;
        kept.push_back(std::move(row));
    }
    for (Row& row : deleted_) {
        if (!row.old.empty()) row.values = row.old;
        row.old.clear();
        row.status = TUpdateStatus::Unmodified;
        kept.push_back(std::move(row));
    }
    deleted_.clear();
    pending_ = 0;
    rows_ = std::move(kept);
    current_ = std::min(current_, std::max(0, int(rows_.size()) - 1));
    eof_ = bof_ = rows_.empty();
    emit recordChanged();
}

bool TQuery::UpdatesPending() const
{
    return !deleted_.empty() || pending_ > 0;
}

TUpdateStatus TQuery::UpdateStatus() const
{
    if (state_ == TDataSetState::Insert) return TUpdateStatus::Inserted;
    if (rows_.empty()) return TUpdateStatus::Unmodified;
    return rows_[size_t(current_)].status;
}

void TQuery::EnableControls()
{
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0) emit controlsEnabled();
}

}  // namespace db
