/*
 * Builds the two errors of a sheet file, each a translated sentence naming the path and the cause.
 */
#include "ui/grid/SheetFile.h"

#include "ui/languages/Translated.h"

namespace ui {

SheetError SheetError::CannotCreate(const QString& path, const QString& detail)
{
    // Both texts go in through one arg call, so a "%2" inside the path is not replaced by the
    // detail.
    return SheetError(Translated("Não foi possível criar o arquivo %1: %2", "No se pudo crear el archivo %1: %2",
                                 "The file %1 could not be created: %2")
                          .arg(path, detail));
}

SheetError SheetError::CannotWrite(const QString& path, const QString& detail)
{
    return SheetError(Translated("Não foi possível gravar o arquivo %1: %2", "No se pudo grabar el archivo %1: %2",
                                 "The file %1 could not be written: %2")
                          .arg(path, detail));
}

}  // namespace ui
