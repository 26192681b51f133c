#pragma once
// The official federal NCM table (its JSON or CSV export) as the objects the fiscal web service
// delivers: the 8-digit codes only, each carrying the moment of the delivery.
#include "NcmObjeto.h"
#include "ReferenceData.h"

#include <vector>

struct NcmTabelaFederal {
    std::vector<NcmObjeto> objetos;
    hostdb::LoadReport relatorio;   // what the reader kept and skipped
    QDateTime momento;              // the delivery's moment
};

// `momento` invalid: the date the table says it is in force from, at midnight.
NcmTabelaFederal LeTabelaFederal(const QString& arquivo, const QDateTime& momento = {});
