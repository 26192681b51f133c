#pragma once
// The library's non-visual container: the connection every query runs on, the language
// dispatcher, the grid styles and the grid suite's translation.
#include <QObject>
#include <QString>

namespace db {
class TDatabase;
}
namespace ui {
class TsiLangDispatcher;
class TcxStyleRepository;
class TcxLocalizer;
}  // namespace ui

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner);
    ~TDataModule_Library() override;

    ui::TsiLangDispatcher* siLangDispatcher_Main;
    db::TDatabase* Database1;
    ui::TcxLocalizer* cxLocalizer;
    ui::TcxStyleRepository* Main_StyleRepository;

    // Reads the host's session parameter rows as "name=value" lines and deletes them.
    QString LeParametrosSessao();
    // Makes a company the session's current one.
    void SetEmpresa(double Empresa);

private:
    void DataModuleCreate();
    void Database1AfterConnect(db::TDatabase& Database);
};

extern TDataModule_Library* DataModule_Library;
