#pragma once
// A query over the connection named by DatabaseName: SQL held as lines, named parameters, the rows
// it returned kept in memory as they are read (a page at open, more as navigation, a grid or a search
// needs them), a current record, record states and events, and cached updates that an update object
// writes back.
#include "Exceptions.h"
#include "TField.h"
#include "TParam.h"
#include "TStrings.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class TDatabase;
class TUpdateSQL;
class Connection;
struct ResultSet;

enum class TDataSetState { Inactive, Browse, Edit, Insert };
enum class TUpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class TUpdateKind { Modify, Insert, Delete };

class TQuery : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(TQuery&)>;

    explicit TQuery(QObject* owner = nullptr, const QString& name = {});
    ~TQuery() override;

    // The database alias ("Data_Base"); matched without case against the open TDatabase objects.
    QString DatabaseName = QStringLiteral("Data_Base");
    TStrings& SQL() { return sql_; }
    const TStrings& SQL() const { return sql_; }
    TParams& Params() { return params(); }
    TParam& ParamByName(const QString& name) { return params().ParamByName(name); }

    // The statement this one wraps when it holds a condition a user typed (a filtered list, its
    // proof): it is then run read-only, reading only the tables that statement reads. Empty: as written.
    QString ReadOnlyScope;

    bool CachedUpdates = false;
    TUpdateSQL* UpdateObject = nullptr;

    // Read forward only (set before Open): a record passed is not kept, so a walk over any number
    // of rows holds about one page of them. Such a dataset is read-only; going back (Prior, Last,
    // RecordCount, Locate, First or a record number before the current one once the first page is
    // passed) raises.
    bool Unidirectional = false;

    // --- opening and running -----------------------------------------------------------------
    void Open();
    // Opens a statement that ends in its ORDER BY, over the result columns named, reading the first
    // page through the statement limited to that page (the engine then keeps only the top rows while
    // it sorts); the whole statement runs only when a read goes past that page. Ties are broken by the
    // key the update object finds a row by (its :OLD_ parameters), or else by every column in turn,
    // so that both reads give the same rows in the same order. Any other statement opens as Open does.
    void OpenFirstPageLimited(const QStringList& fieldNames);
    void Close();
    bool Active() const { return state_ != TDataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    void ExecSQL();                   // a statement that returns no rows
    int RowsAffected() const { return rowsAffected_; }
    void Prepare();                   // translates and prepares now, so errors show early

    // --- navigation ---------------------------------------------------------------------------
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // While a record is being inserted it already counts, at the place where it will land.
    bool IsEmpty() const { return rows_.empty() && state_ != TDataSetState::Insert; }
    // Reads every remaining row to count them.
    int RecordCount();
    // The records read so far (with the one being inserted): what a grid shows without reading on.
    int LoadedCount() const { return int(rows_.size()) + (state_ == TDataSetState::Insert ? 1 : 0); }
    bool AllFetched() const;
    // Reads the next page of rows; false when there were none left.
    bool FetchMore();
    void FetchAll();
    int RecNo() const   // counts from 1
    {
        if (state_ == TDataSetState::Insert) return insertPosition() + 1;
        return rows_.empty() ? 0 : passed_ + current_ + 1;
    }
    void SetRecNo(int recNo);
    // Moves to the first record whose fields equal the values (text compared without case when
    // caseInsensitive); returns false and stays put when none does.
    bool Locate(const QStringList& fieldNames, const QVariantList& values, bool caseInsensitive = false);

    // --- fields -------------------------------------------------------------------------------
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int i) { return *fields_.at(size_t(i)); }
    TField* FindField(const QString& name);
    TField& FieldByName(const QString& name);   // raises "Field 'X' not found"

    // --- editing ------------------------------------------------------------------------------
    TDataSetState State() const { return state_; }
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Cached updates: the pending changes are written by the update object; they stay in the cache
    // until CommitUpdates, so a failed apply (rolled back by the caller) can simply be applied again.
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;

    // While disabled (the calls nest), the data sources do not pass record moves and field changes
    // on to their controls: a listing that walks the records does not drag a grid along. When the
    // last EnableControls comes, the controls show the record the dataset is on.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    // --- events -------------------------------------------------------------------------------
    Event AfterOpen, BeforeClose, AfterInsert, OnNewRecord, BeforeEdit, BeforePost, AfterPost,
        AfterCancel, BeforeDelete, AfterDelete, AfterScroll;

    // Values of the current record (used by fields and the update object).
    QVariant value(int field) const;
    // Value of any record (0-based row) without moving to it: what a grid paints.
    QVariant valueAt(int row, int field) const;
    // Value of a record (0-based row) as the database gave it, whatever was changed since; Null for
    // a record inserted here.
    QVariant readValueAt(int row, int field) const;
    QVariant oldValue(int field) const;
    void setValue(int field, const QVariant& value);

    TDatabase* Database() const;   // the TDatabase this query runs on (raises when none matches)
    // Closes every open query that runs on `database` (a database closing closes its datasets).
    static void CloseDatasetsOf(const TDatabase* database);

signals:
    // The whole record changed (opened, closed, scrolled, posted, cancelled) or one field did.
    void recordChanged();
    void fieldChanged(db::TField* field);
    void stateChanged();
    // Records appeared or went away at these positions (counted from 0, as valueAt counts):
    // read from the database, inserted, cancelled, deleted.
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    // The last EnableControls: the controls catch up with the record.
    void controlsEnabled();

private:
    // A record: as read (source row of the result, nothing copied) until it is edited; then its
    // values are held here, and `old` keeps the values as read while the change is pending.
    // Most records are never edited: until one is, its values cost one pointer, so that a list of a
    // million records read to the end stays small and grows without copying much.
    class RowValues {
    public:
        RowValues() = default;
        RowValues(const RowValues& other) { *this = other; }
        RowValues(RowValues&&) noexcept = default;
        RowValues& operator=(const RowValues& other)
        {
            if (this != &other) values_ = other.values_ ? std::make_unique<std::vector<QVariant>>(*other.values_) : nullptr;
            return *this;
        }
        RowValues& operator=(RowValues&&) noexcept = default;
        RowValues& operator=(std::vector<QVariant> values)
        {
            values_ = values.empty() ? nullptr : std::make_unique<std::vector<QVariant>>(std::move(values));
            return *this;
        }
        operator std::vector<QVariant>() const { return values_ ? *values_ : std::vector<QVariant>{}; }
        bool empty() const { return !values_ || values_->empty(); }
        QVariant& operator[](size_t i) { return (*values_)[i]; }
        const QVariant& operator[](size_t i) const { return (*values_)[i]; }
        void resize(size_t n)
        {
            if (!values_) values_ = std::make_unique<std::vector<QVariant>>();
            values_->resize(n);
        }
        void clear() { values_.reset(); }

    private:
        std::unique_ptr<std::vector<QVariant>> values_;
    };
    struct Row {
        int source = -1;
        TUpdateStatus status = TUpdateStatus::Unmodified;
        RowValues values;
        RowValues old;
    };
    QVariant rowValue(const Row& row, int field) const;
    std::vector<QVariant> materialize(const Row& row) const;
    Connection& connection() const;
    class Statement prepared();
    class Statement prepared(const QString& sql);
    QString tieBreak(const QStringList& fieldNames) const;
    void openResult(std::unique_ptr<ResultSet> rs, std::unique_ptr<class Statement> wholeAfterPage = nullptr);
    int readPastFirstPage(int rows);
    void sqlChanged();
    TParams& params();
    void bindParams(class Statement& st);
    QSet<QString> numericParams();
    void checkActive() const;
    void startInsert(bool append);
    int insertPosition() const { return rows_.empty() ? 0 : (appending_ ? current_ + 1 : current_); }
    void setState(TDataSetState state);
    bool currentPending() const;
    void scrolled();
    void applyRow(Row& row, TUpdateKind kind);
    // The statement a kind of change was last written with (see applyRow).
    struct AppliedStatement;
    AppliedStatement& appliedStatement(TUpdateKind kind, const Row& row);
    int fetch(int rows);
    bool fetchUpTo(int rowCount);   // true when that many rows are there
    // Read forward only: reads the next page and forgets the records before it; false at the end.
    bool nextPage();
    void refuseUnidirectional(const char* operation) const;

    TStrings sql_;
    TParams params_;
    bool paramsStale_ = false;   // the text changed since params_ was read from it
    std::vector<std::unique_ptr<TField>> fields_;
    std::unique_ptr<ResultSet> result_;   // the rows as read
    // After a first page read through the statement limited to it: the whole statement, bound,
    // that takes over once a read goes past that page.
    std::unique_ptr<class Statement> wholeAfterPage_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;        // deleted rows whose deletion is still pending
    int pending_ = 0;                 // rows of rows_ inserted or modified and not written yet
    Row editBuffer_;                  // the record being edited or inserted
    int current_ = 0;
    int passed_ = 0;                  // records forgotten by a forward-only reading
    bool eof_ = true;
    bool bof_ = true;
    int rowsAffected_ = 0;
    std::unique_ptr<AppliedStatement> applied_[3];   // by TUpdateKind
    bool appending_ = false;
    int controlsDisabled_ = 0;
    TDataSetState state_ = TDataSetState::Inactive;
    friend class TField;
};

}  // namespace db
