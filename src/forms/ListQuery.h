#pragma once
// What a list reads, held as one value: the statement its caller gave, the filter's conditions,
// the search's WHERE and the ordering. The screens change the value (filter, order by a title,
// search, clear) and Render turns it into the statement's lines and the values bound to its
// parameters; nothing cuts or splices the lines of a statement.
//
// The lines stay visible to callers: a query's statement may have been written line by line by
// whoever set it up, with the marker lines "/* Clausula WHERE */" and "/* Clausula ORDER BY */".
// Parse reads such lines into a value once; rendering a parsed value gives the same lines back.
#include "db/TField.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class TQuery;
}

namespace StatementBuilder {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// A value bound to a parameter of the statement.
struct BoundValue {
    QString name;
    db::TFieldType dataType = db::TFieldType::Unknown;
    QVariant value;
};

// The filter builder's conditions: the statement is read as an inline view X under them.
struct ListFilter {
    QString criterion;        // as the user wrote it; CheckCriterion has taken it
    QString extraCondition;   // the caller's, never shown to the user
};

// What follows the ORDER BY marker line.
struct ListOrder {
    enum class Direction {
        Unmarked,     // "ORDER BY \"F\"": the plain ordering of a grid
        Ascending,    // "ORDER BY \"F\" ASC /* ORDER ASC */", as a first click on a title writes it
        Descending,   // "ORDER BY \"F\" DESC /* ORDER DESC */", as the next click writes it
    };
    // The column whose title was clicked.
    static ListOrder ByColumn(const QString& field, Direction direction);
    // Lines written as they stand: the filter builder's " order by " list, or whatever a caller
    // put after the marker (possibly nothing).
    static ListOrder Written(const QStringList& lines);

    bool byColumn = false;
    QString field;
    Direction direction = Direction::Unmarked;
    QStringList written;

    // The lines after the marker.
    QStringList Lines() const;
};

struct ListQuery {
    // The statement as the caller gave it, line by line (a text given whole is one line).
    QStringList statement;
    // Set by the filter builder.
    std::optional<ListFilter> filter;
    // Read as an inline view X so that an ordering stands outside it: a title click wraps a
    // statement that nothing ordered yet, once.
    bool wrapped = false;
    // The search dialogs' WHERE lines, after the statement's own WHERE marker line.
    std::optional<QStringList> search;
    // Without it, the statement has no ORDER BY marker line.
    std::optional<ListOrder> order;
    // The statement's parameters, with the values they keep whatever the text becomes.
    std::vector<BoundValue> parameters;

    // The filter builder's shape: `statement` (a text) filtered, and ordered by the ORDER BY list
    // `orderItems` unless it is empty.
    static ListQuery Filtered(const QString& statement, const ListFilter& filter, const QString& orderItems,
                              std::vector<BoundValue> parameters = {});
    // The search dialogs' shape: `head` (the lines up to the search), an empty search and no ordering yet.
    static ListQuery Searched(const QStringList& head);
    // Lines a caller wrote, read where their last ORDER BY marker line is and, before it, their
    // last WHERE marker line. A line that merely contains a marker's text is not a marker.
    static ListQuery Parse(const QStringList& lines);
    // The lines of a search dialog's statement, read as Parse reads them; they must hold a WHERE
    // marker line and, after it, an ORDER BY marker line: raises std::logic_error otherwise.
    static ListQuery ParseSearched(const QStringList& lines);

    // Orders by the column; a statement that nothing ordered yet is wrapped first.
    void OrderByColumn(const QString& field, ListOrder::Direction direction);
    // The direction of a click on the column's title: ascending, or descending when the list is
    // ordered ascending by that column already.
    ListOrder::Direction NextDirection(const QString& field) const;
};

struct RenderedStatement {
    QStringList body;       // the lines before the ORDER BY marker line
    QStringList ordering;   // the marker line and the lines after it; none when unordered
    std::vector<BoundValue> parameters;

    QStringList Lines() const { return body + ordering; }
    // As a query holds it: every line ended by CR LF.
    QString Text() const;
};

// A proof reads nothing: it only shows that the database takes the filtered statement.
enum class Rendering { Reading, Proof };

RenderedStatement Render(const ListQuery& query, Rendering rendering = Rendering::Reading);

// Gives the query the rendered lines and binds each rendered parameter by its name and type.
void SetStatement(db::TQuery& query, const RenderedStatement& statement);

// A search dialog's statement: "SELECT * FROM (", the caller's statement as one line, ")", the
// WHERE marker line, the ORDER BY marker line.
QStringList WrapAsInlineView(const QString& sql);

}  // namespace StatementBuilder
