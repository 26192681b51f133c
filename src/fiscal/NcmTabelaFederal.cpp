#include "NcmTabelaFederal.h"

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
    for (const hostdb::NcmEntry& e : entradas) {
        NcmObjeto o;
        o.ncm = e.code;
        o.ncmFormatado = e.formatted;
        o.descricao = e.description;
        o.inicioVigencia = e.start.startOfDay();
        o.fimVigencia = e.end.isValid() ? e.end.startOfDay() : QDateTime();   // open-ended: no end
        o.codigoSituacaoPcFisica = kSituacaoPcFisica;
        o.aliquotaPisFisica = kAliquotaPisFisica;
        o.aliquotaCofinsFisica = kAliquotaCofinsFisica;
        o.dataUltimaAtualizacao = tabela.momento;
        tabela.objetos.push_back(o);
    }
    return tabela;
}
