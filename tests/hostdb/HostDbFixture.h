#pragma once
// A fresh host database (latest schema, services installed, no demo data) on the engine the test
// runs on, with a TDatabase "Data_Base" attached, and helpers to run the host's SQL as the library does.
#include "TestHostDatabase.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/Statement.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

struct HostDbFixture : ::testing::Test {
    TestHostDatabase host;
    std::unique_ptr<db::Connection>& conn = host.conn;
    db::TDatabase database;

    HostDbFixture() { database.SetHandle(conn.get()); }

    // Runs a statement that returns no rows, with named binds.
    int exec(const QString& sql, const QVariantMap& binds = {})
    {
        db::TQuery q;
        q.SQL().SetText(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.ExecSQL();
        return q.RowsAffected();
    }

    // First column of the first row as text; "<null>" or "<no row>" when there is none.
    QString scalar(const QString& sql, const QVariantMap& binds = {})
    {
        db::TQuery q;
        q.SQL().SetText(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<no row>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
    }

    // The raw message of the error a statement raises ("" when it succeeds).
    QString errorOf(const QString& sql, const QVariantMap& binds = {})
    {
        try {
            exec(sql, binds);
        } catch (const db::EDatabaseError& e) {
            return e.message();
        }
        return {};
    }

    // A value the host's services keep in this desktop's session.
    QString sessionValue(const QString& key)
    {
        if (auto* file = host.sqlite()) return file->sessionValue(key).toString();
        return scalar(QStringLiteral("select current_setting(:1, true) from dual"), {{QStringLiteral("1"), key}});
    }

    // What the error window would show for a raw message.
    QString userText(const QString& raw)
    {
        return scalar(QStringLiteral("select kelba.pkg_erro.mensagem_erro(:1) mensagem from dual"), {{QStringLiteral("1"), raw}});
    }

    // The smallest set of code rows a classification needs.
    void addCodeTables()
    {
        exec("insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')");
        exec("insert into kelba_mat.estado (uf, nome) values ('RJ', 'Rio de Janeiro')");
        exec("insert into kelba_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao) values (5101, 'Venda', 'S')");
        exec("insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao) "
             "values ('50', 'Saída tributada', 1)");
        exec("insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, "
             "codigo_tipo_tributacao, operacao) values ('01', 'Tributável', 1, 'S')");
        exec("insert into kelba_fin.cliente (codigo_cliente, razao_social, uf) values (1, 'Cliente Um', 'SP')");
    }

    void addClassification(int id, const QString& ncm, const QString& cest = {}, const QString& description = {})
    {
        exec("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, descricao, "
             "codigo_ncm, codigo_cest, aliquota_ipi) values (:id, :codigo, :descricao, :ncm, :cest, 0)",
             {{QStringLiteral("id"), double(id)},
              {QStringLiteral("codigo"), double(id * 10)},
              {QStringLiteral("descricao"), description.isEmpty() ? QStringLiteral("Item %1").arg(id) : description},
              {QStringLiteral("ncm"), ncm},
              {QStringLiteral("cest"), cest}});
    }
};
