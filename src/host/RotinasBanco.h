#pragma once
// One-value questions every screen asks the database. Each routine runs one statement on a query
// of its own on "Data_Base" and keeps nothing between calls.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>

namespace db {
class TQuery;
}

// The database server's date and time (with its time of day).
QDateTime DataHoraServidor();
// Next value of a sequence ("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL"). A missing sequence, or a text that
// is no name (NomeDeObjeto, one dot at most), raises "Sequence <name> não existe!"; any other failure
// (a lost server, a lock) goes on as itself.
double ProximaSequencia(const QString& Sequencia);
// The session's current company.
QVariant EmpresaAtual();
// The company's name in upper case, accented letters included; "<Todas>" for a code of zero or less.
QString NomeDaEmpresa(double Empresa);
// The current company's logo, or none; never fails.
std::unique_ptr<QImage> LogotipoEmpresa();
// `Nome` itself when it is a plain name of the database (a letter or _, then letters, digits, _, $ or
// #), qualified by at most `Pontos` dots ("KELBA_FIS.EMPRESA": one); otherwise raises EDatabaseError.
// For every name a routine pastes into a statement.
QString NomeDeObjeto(const QString& Nome, int Pontos);
// The first column of the first row where KeyColumn equals Value (compared as text), or Null. Table
// and key column are names (NomeDeObjeto, one dot at most); the column a name or a function over names
// and whole numbers; the condition empty, or comparisons `column = 'text'` or `column = number` joined
// by AND, whose constants are bound. Anything else raises EDatabaseError before a statement runs.
QVariant BuscaValor(const QString& Tabela, const QString& Coluna, const QString& ColunaChave, const QString& Condicao,
                    const QVariant& Valor);
// True when the dataset's current record differs from what is stored.
bool RegistroModificado(db::TQuery* DataSet);
// The digits of a text, in order.
QString ApenasDigitos(const QString& Texto);
