#include "NcmTabelaFederal.h"

#include <QHash>

#include <stdexcept>

namespace {

// The federal table says nothing of PIS/COFINS: sales to natural persons get the general
// non-cumulative rule (situation 01, 1.65% and 7.6%) until the installation's service says otherwise.
const QString kSituacaoPcFisica = QStringLiteral("01");
constexpr double kAliquotaPisFisica = 1.65;
constexpr double kAliquotaCofinsFisica = 7.6;

}  // namespace

NcmTabelaFederal LeTabelaFederal(const QString& arquivo, const QDateTime& momento)
{
    NcmTabelaFederal tabela;
    QDate vigencia;
    const std::vector<hostdb::NcmEntry> entradas = hostdb::readNcmTable(arquivo, tabela.relatorio, vigencia);
    tabela.momento = momento.isValid() ? momento : vigencia.startOfDay();
    if (!tabela.momento.isValid())
        throw std::runtime_error(arquivo.toStdString() + ": the table does not say when it is in force; give the moment of the delivery");
    tabela.objetos.reserve(entradas.size());
    // The start of a day in local time asks the system's time zone each time; the table has few
    // distinct dates for its thousands of codes.
    QHash<QDate, QDateTime> inicioDoDia;
    auto meiaNoite = [&](QDate dia) {
        auto it = inicioDoDia.constFind(dia);
        if (it == inicioDoDia.cend())
            it = inicioDoDia.insert(dia, dia.startOfDay());
        return *it;
    };
    for (const hostdb::NcmEntry& e : entradas) {
        NcmObjeto o;
        o.ncm = e.code;
        o.ncmFormatado = e.formatted;
        o.descricao = e.description;
        o.inicioVigencia = meiaNoite(e.start);
        o.fimVigencia = e.end.isValid() ? meiaNoite(e.end) : QDateTime();   // open-ended: no end
        o.codigoSituacaoPcFisica = kSituacaoPcFisica;
        o.aliquotaPisFisica = kAliquotaPisFisica;
        o.aliquotaCofinsFisica = kAliquotaCofinsFisica;
        o.dataUltimaAtualizacao = tabela.momento;
        tabela.objetos.push_back(o);
    }
    return tabela;
}
