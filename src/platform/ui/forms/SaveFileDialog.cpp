#include "ui/forms/SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

namespace {

// Characters that a file name cannot hold on the desktops the files travel to become blanks.
QString fileNameFrom(const QString& title, const QString& fallback)
{
    QString name = title;
    for (QChar& c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char(' ');
    name = name.simplified();
    return name.isEmpty() ? fallback : name;
}

// The user's documents folder; the home folder when the desktop has none.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QString AskFileToSave(QWidget* parent, const QString& name, const QString& caption, const SaveFileTypes& types,
                      const QString& title, const QString& fallback)
{
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(name);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(types.Filters);
    dialog.setDefaultSuffix(types.Suffixes.value(0));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(documentsFolder());
    dialog.selectFile(fileNameFrom(title, fallback) + QLatin1Char('.') + types.Suffixes.value(0));
    // Before the dialog asks whether to replace a file: the name it checks is the one written.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(types.Suffixes.value(int(types.Filters.indexOf(filter))));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace ui
