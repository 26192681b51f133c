#pragma once
// A run that commits each row by itself (the CEST and NCM corrections): the commits wait for the
// disk only once, when the run ends, also when it stops on an error, so that a long list is applied
// at the pace of the work and not of the disk.
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"

class CommitPorLinha {
public:
    explicit CommitPorLinha(db::TQuery& comando) : conexao_(comando.Database()->connection()) { conexao_.setRelaxedDurability(true); }
    ~CommitPorLinha()
    {
        if (concluido_) return;
        try {
            conexao_.durabilityBarrier();
        } catch (...) {
            // The error that stopped the run is the one to report.
        }
    }
    CommitPorLinha(const CommitPorLinha&) = delete;
    CommitPorLinha& operator=(const CommitPorLinha&) = delete;

    // Every row committed so far is on disk once this returns.
    void Conclui()
    {
        concluido_ = true;
        conexao_.durabilityBarrier();
    }

private:
    db::Connection& conexao_;
    bool concluido_ = false;
};
