#pragma once
// A field of a dataset's current record. Values are QVariant; an invalid QVariant is Null.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {

class TQuery;

enum class TFieldType { Unknown, String, Float, Integer, DateTime, Memo, Blob };

class TField {
public:
    TField(TQuery* dataSet, int index, const QString& name, TFieldType type)
        : dataSet_(dataSet), index_(index), name_(name), type_(type) {}

    const QString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Index() const { return index_; }
    TQuery* DataSet() const { return dataSet_; }
    bool IsBlob() const { return type_ == TFieldType::Blob || type_ == TFieldType::Memo; }

    QVariant AsVariant() const;
    QString AsString() const;        // Null gives empty text; a whole float gives "1", never "1.0"
    double AsFloat() const;          // Null gives 0
    int AsInteger() const;           // Null gives 0
    QDateTime AsDateTime() const;    // Null gives an invalid date-time
    QByteArray AsBytes() const;
    bool IsNull() const { return !AsVariant().isValid() || AsVariant().isNull(); }

    // Setting a value needs the dataset in edit or insert state.
    void SetAsVariant(const QVariant& value);
    void SetAsString(const QString& value);   // empty text stores Null
    void SetAsFloat(double value);
    void SetAsInteger(int value);
    void SetAsDateTime(const QDateTime& value);
    void SetAsBytes(const QByteArray& value);
    void Clear() { SetAsVariant(QVariant()); }

    // The value as stored when the record was read (or last committed); Null on a new record.
    QVariant OldValue() const;
    // A blob field's modified mark: set by a write, cleared when the record is posted or cancelled.
    bool Modified() const { return modified_; }

    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format) { displayFormat_ = format; }
    // The value as a grid or a non-focused control shows it (display format applied).
    QString DisplayText() const;
    // The decimals a numeric display format shows; none without a format.
    std::optional<int> DisplayDecimals() const;

    // The values a numeric field may take, when its meaning bounds them (a rate in percent: 0 to
    // 100). Controls refuse a typed value outside them; a program's own writes are not checked.
    void SetRange(double minValue, double maxValue) { range_ = {minValue, maxValue}; }
    std::optional<std::pair<double, double>> Range() const { return range_; }

private:
    friend class TQuery;
    TQuery* dataSet_;
    int index_;
    QString name_;
    TFieldType type_;
    QString displayFormat_;
    std::optional<std::pair<double, double>> range_;
    bool modified_ = false;
};

// Text of a value the way the host database writes it: whole numbers without decimals,
// dates as dd/mm/yyyy (with the time when it has one).
QString variantToText(const QVariant& value);
// Text typed or stored as a number, read the Brazilian way first ("1.234" is a thousand and more);
// none when it is not a number.
std::optional<double> textToFloat(const QString& text);
// Applies a numeric display format ("##0.00", "#,##0.00", "Total:,0": text around the digits kept) to a number.
QString formatFloat(const QString& format, double value);

}  // namespace db
