// What a Qt developer would write instead of the list for its first picture: the company file opened
// with Qt's SQLite driver, the list's statement in a QSqlQueryModel, a QTableView the size of the
// list's window, grabbed to a PNG. list_bench runs it beside `erp-host --screenshot`, each in a process
// of its own.
// screenshot_peer DATABASE STATEMENT_FILE PICTURE
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTableView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    QFile statement(QString::fromLocal8Bit(argv[2]));
    if (!db.open() || !statement.open(QIODevice::ReadOnly)) return 1;

    QSqlQueryModel model;
    model.setQuery(QString::fromUtf8(statement.readAll()), db);
    if (model.lastError().isValid()) return 1;
    QTableView view;
    view.setWindowTitle(QStringLiteral("Classificação Fiscal - Tabela TIPI"));
    view.setModel(&model);
    view.resize(882, 411);
    view.show();
    return view.grab().save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
