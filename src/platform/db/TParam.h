#pragma once
// Named bind parameters of a query, with their data types.
#include "TField.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace db {

class TParam {
public:
    explicit TParam(const QString& name) : name_(name) {}
    const QString& Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    void SetDataType(TFieldType type) { type_ = type; }
    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& value) { value_ = value; bound_ = true; }
    bool Bound() const { return bound_; }
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }

    void SetAsString(const QString& v) { type_ = TFieldType::String; SetValue(v); }
    void SetAsFloat(double v) { type_ = TFieldType::Float; SetValue(v); }
    void SetAsInteger(int v) { type_ = TFieldType::Integer; SetValue(v); }
    void SetAsDateTime(const QDateTime& v) { type_ = TFieldType::DateTime; SetValue(v); }
    void Clear() { value_ = QVariant(); bound_ = true; }
    QString AsString() const { return variantToText(value_); }

private:
    QString name_;
    TFieldType type_ = TFieldType::Unknown;
    QVariant value_;
    bool bound_ = false;
};

class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam& Items(int i) { return items_.at(size_t(i)); }
    const TParam& Items(int i) const { return items_.at(size_t(i)); }
    TParam* FindParam(const QString& name);
    // Raises EDatabaseError "Parameter 'X' not found" when absent.
    TParam& ParamByName(const QString& name);
    // Rebuilds the list for new parameter names, keeping the value and type of names kept.
    void Reset(const QStringList& names);

private:
    std::vector<TParam> items_;
};

}  // namespace db
