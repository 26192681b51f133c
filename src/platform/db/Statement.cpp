#include "Statement.h"

#include "Values.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace db {

namespace {

using enum ResultSet::Tag;

size_t valueBytes(const char* p)
{
    switch (*p) {
    case TagInt32: return 1 + 4;
    case TagInt64:
    case TagFloat: return 1 + 8;
    case TagText:
    case TagBlob: {
        quint32 length;
        memcpy(&length, p + 1, 4);
        return 1 + 4 + length;
    }
    default: return 1;
    }
}

// Freed chunks kept for the next result; bounded so that a closed list gives its memory back.
struct ChunkPool {
    static constexpr size_t kMaxKept = 32;
    std::mutex mutex;
    std::vector<char*> free;
};

// Never destroyed: a result that a global dataset holds is released after every static, and its
// chunks still come back here. What the pool keeps at exit goes with the process.
ChunkPool& pool()
{
    static ChunkPool* p = new ChunkPool;
    return *p;
}

}  // namespace

ResultSet::Chunk ResultSet::newChunk(size_t bytes)
{
    if (bytes == kChunkBytes) {
        ChunkPool& p = pool();
        std::lock_guard lock(p.mutex);
        if (!p.free.empty()) {
            char* chunk = p.free.back();
            p.free.pop_back();
            return Chunk(chunk);
        }
    }
    // Oversized chunks (one long text or picture) are never pooled.
    if (bytes != kChunkBytes) {
        void* chunk = std::malloc(bytes);
        if (!chunk) throw std::bad_alloc();
        return Chunk(static_cast<char*>(chunk), ChunkDeleter{false});
    }
    // A chunk is one huge page where the system allows it: reading a large list then faults once a
    // chunk instead of once every 4 KB.
    void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!chunk) throw std::bad_alloc();
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
    return Chunk(static_cast<char*>(chunk), ChunkDeleter{true});
}

void ResultSet::ChunkDeleter::operator()(char* chunk) const
{
    if (pooled) {
        ChunkPool& p = pool();
        std::lock_guard lock(p.mutex);
        if (p.free.size() < ChunkPool::kMaxKept) {
            p.free.push_back(chunk);
            return;
        }
    }
    std::free(chunk);
}

ResultSet::Cursor::~Cursor() = default;

ResultSet::ResultSet() = default;
ResultSet::ResultSet(ResultSet&&) noexcept = default;
ResultSet& ResultSet::operator=(ResultSet&&) noexcept = default;
ResultSet::~ResultSet() = default;

int ResultSet::fetch(int rows)
{
    if (!cursor_) return 0;
    int read = 0;
    try {
        read = cursor_->fetch(*this, rows);
    } catch (...) {
        // An error ends the reading: the cursor goes at once, so that nothing keeps its snapshot.
        cursor_.reset();
        throw;
    }
    if (read < rows) cursor_.reset();
    return read;
}

void ResultSet::fetchAll()
{
    while (cursor_) fetch(4096);
}

void ResultSet::discardRows(int count)
{
    count = std::clamp(count, 0, rowCount());
    rows_.erase(rows_.begin(), rows_.begin() + count);
    if (rows_.empty()) {
        // The last chunk stays for the rows read next: a forward walk reuses it page after page.
        if (chunks_.size() > 1) chunks_.erase(chunks_.begin(), chunks_.end() - 1);
        used_ = 0;
        return;
    }
    const char* first = rows_.front();
    size_t gone = 0;
    while (gone + 1 < chunks_.size() && !(first >= chunks_[gone].get() && first < chunks_[gone].get() + kChunkBytes)) ++gone;
    chunks_.erase(chunks_.begin(), chunks_.begin() + std::ptrdiff_t(gone));
}

char* ResultSet::reserveRow(size_t bytes)
{
    if (chunks_.empty() || used_ + bytes > kChunkBytes) {
        chunks_.push_back(newChunk(std::max(bytes, kChunkBytes)));
        used_ = 0;
    }
    char* row = chunks_.back().get() + used_;
    used_ += bytes;
    rows_.push_back(row);
    return row;
}

void ResultSet::appendRow(const CellValue* values, int columnCount)
{
    // The row's size is known before it is written, so it never straddles two chunks.
    size_t bytes = 0;
    for (int c = 0; c < columnCount; ++c) {
        const CellValue& v = values[c];
        switch (v.type) {
        case CellValue::Null: bytes += 1; break;
        case CellValue::Integer: bytes += v.integer == qint32(v.integer) ? 5 : 9; break;
        case CellValue::Float: bytes += 9; break;
        case CellValue::Text:
        case CellValue::Blob: bytes += 5 + v.length; break;
        }
    }
    RowWriter row = beginRow(bytes);
    for (int c = 0; c < columnCount; ++c) {
        const CellValue& v = values[c];
        switch (v.type) {
        case CellValue::Null: row.null(); break;
        case CellValue::Integer: row.integer(v.integer); break;
        case CellValue::Float: row.number(v.number); break;
        case CellValue::Text: row.text(v.data, v.length); break;
        case CellValue::Blob: row.blob(v.data, v.length); break;
        }
    }
    endRow(row);
}

QVariant ResultSet::at(int row, int column) const
{
    const char* p = rows_[size_t(row)];
    for (int c = 0; c < column; ++c) p += valueBytes(p);
    const ColumnKind kind = kinds[size_t(column)];
    switch (*p) {
    case TagInt32:
    case TagInt64: {
        qint64 integer = 0;
        if (*p == TagInt32) {
            qint32 small;
            memcpy(&small, p + 1, 4);
            integer = small;
        } else {
            memcpy(&integer, p + 1, 8);
        }
        if (kind == ColumnKind::Integer) return QVariant(qlonglong(integer));
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return QString::number(integer);
        return QVariant(double(integer));
    }
    case TagFloat: {
        double number;
        memcpy(&number, p + 1, 8);
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return engine::numberText(number);
        return QVariant(number);
    }
    case TagText:
    case TagBlob: {
        quint32 length;
        memcpy(&length, p + 1, 4);
        const char* bytes = p + 5;
        if (*p == TagBlob) return QByteArray(bytes, qsizetype(length));
        const QString text = QString::fromUtf8(bytes, qsizetype(length));
        if (kind == ColumnKind::DateTime) {
            QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
            if (dt.isValid()) return dt;
        }
        return text;
    }
    default:
        return QVariant();
    }
}

Statement::Impl::~Impl() = default;
Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&& other) noexcept = default;
Statement::~Statement() = default;

}  // namespace db
