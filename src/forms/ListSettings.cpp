/*
 * Reads and writes one INI file per user through QSettings, opened anew by each call, so nothing
 * is held here in between. Restore and Save walk the same layout: a group for the form with "size"
 * in it, then a group named after the grid with "widths/<field>" and "order". The overloads
 * without a group pass on the window's object name. A key changed on one side needs the same
 * change on the other.
 */
#include "forms/ListSettings.h"

#include "ui/grid/TDBGrid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace ListSettings {

namespace {

// Names that differ only in case, outer blanks or replaced characters share a file: " joão " gives
// "JO_O".
QString safeName(const QString& user)
{
    QString name = user.trimmed().toUpper();
    // isLetterOrNumber also accepts accented letters, hence the bound of 128.
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    // "." and ".." stay names of files, never of folders: the extension follows them.
    return name.isEmpty() ? QStringLiteral("_") : name;
}

}  // namespace

QString FilePath(const QString& user)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("classificacao_fiscal/") + safeName(user) + QStringLiteral(".ini"));
}

QString GroupFor(const QString& form, const QStringList& fields)
{
    // The line break keeps {"AB", "C"} apart from {"A", "BC"}. Case makes no difference to the
    // digest, but the order of the fields does. Sixteen hex digits are the first 8 bytes of the
    // hash.
    const QByteArray digest = QCryptographicHash::hash(fields.join(QLatin1Char('\n')).toUpper().toUtf8(), QCryptographicHash::Sha1);
    return form + QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(16));
}

void Restore(QWidget* window, ui::TDBGrid* grid, const QString& user)
{
    Restore(window, grid, user, window->objectName());
}

void Restore(QWidget* window, ui::TDBGrid* grid, const QString& user, const QString& group)
{
    QSettings settings(FilePath(user), QSettings::IniFormat);
    settings.beginGroup(group);
    // A missing key reads as an invalid size, and the window then keeps the one it has.
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    if (size.isValid()) window->resize(size);
    if (grid) {
        settings.beginGroup(grid->objectName());
        QMap<QString, int> widths;
        settings.beginGroup(QStringLiteral("widths"));
        for (const QString& field : settings.childKeys()) widths.insert(field, settings.value(field).toInt());
        // Back to the grid's group: "order" lies beside "widths", not in it.
        settings.endGroup();
        grid->SetColumnWidths(widths);
        grid->SetColumnOrder(settings.value(QStringLiteral("order")).toStringList());
    }
}

void Save(const QWidget* window, const ui::TDBGrid* grid, const QString& user)
{
    Save(window, grid, user, window->objectName());
}

void Save(const QWidget* window, const ui::TDBGrid* grid, const QString& user, const QString& group)
{
    QSettings settings(FilePath(user), QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("size"), window->size());
    if (grid) {
        settings.beginGroup(grid->objectName());
        // Cleared first, or a column that no longer has a user width would keep its old entry.
        settings.remove(QStringLiteral("widths"));
        // Columns the user never sized are left out: they keep fitting what they show.
        const QMap<QString, int> widths = grid->UserColumnWidths();
        for (auto w = widths.cbegin(); w != widths.cend(); ++w)
            if (w.value() > 0 && !w.key().isEmpty()) settings.setValue(QStringLiteral("widths/") + w.key(), w.value());
        settings.setValue(QStringLiteral("order"), grid->ColumnOrder());
    }
}

}  // namespace ListSettings
