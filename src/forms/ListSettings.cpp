#include "forms/ListSettings.h"

#include "ui/grid/TDBGrid.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace ListSettings {

namespace {

QString safeName(const QString& user)
{
    QString name = user.trimmed().toUpper();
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

void Restore(QWidget* window, ui::TDBGrid* grid, const QString& user)
{
    QSettings settings(FilePath(user), QSettings::IniFormat);
    settings.beginGroup(window->objectName());
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    if (size.isValid()) window->resize(size);
    if (grid) {
        settings.beginGroup(grid->objectName());
        QMap<QString, int> widths;
        settings.beginGroup(QStringLiteral("widths"));
        for (const QString& field : settings.childKeys()) widths.insert(field, settings.value(field).toInt());
        settings.endGroup();
        if (!widths.isEmpty()) grid->SetColumnWidths(widths);
        const QStringList order = settings.value(QStringLiteral("order")).toStringList();
        if (!order.isEmpty()) grid->SetColumnOrder(order);
    }
}

void Save(const QWidget* window, const ui::TDBGrid* grid, const QString& user)
{
    QSettings settings(FilePath(user), QSettings::IniFormat);
    settings.beginGroup(window->objectName());
    settings.setValue(QStringLiteral("size"), window->size());
    if (grid) {
        settings.beginGroup(grid->objectName());
        settings.remove(QStringLiteral("widths"));
        const QMap<QString, int> widths = grid->ColumnWidths();
        for (auto w = widths.cbegin(); w != widths.cend(); ++w)
            if (w.value() > 0) settings.setValue(QStringLiteral("widths/") + w.key(), w.value());
        settings.setValue(QStringLiteral("order"), grid->ColumnOrder());
    }
}

}  // namespace ListSettings
