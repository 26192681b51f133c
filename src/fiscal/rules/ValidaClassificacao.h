#pragma once
// The rules a classification and its dependent rows (variations by CFOP and by customer, FCP rates
// by state) keep to be saved, apart from any window: a record is read from its dataset as plain
// values, and the answer is the list of what is wrong, in the order the screens check it. A screen
// shows the first one and focuses its field's control. The facts of a tax situation that the screens
// and the rules need are looked up here too.
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class TQuery;
}

namespace Classificacao {

// A message in the three languages of the session (Portuguese, Spanish, English).
struct Mensagem {
    QString portugues;
    QString espanhol;
    QString ingles;
};

// The icon a message is shown with, as the screens have always shown it: most refusals are errors,
// a missing revenue nature or a repeated state a warning, the per-customer variation's missing fields
// information and its repeated customer a question mark.
enum class Gravidade { Erro, Aviso, Informacao, Confirmacao };

struct Violacao {
    QString campo;   // the dataset field the rule is about
    Mensagem mensagem;
    Gravidade gravidade = Gravidade::Erro;
};

// What the classification rules read of a row of KELBA_FIS.CLASSIFICACAO_FISCAL and its derived
// columns.
struct Registro {
    std::optional<QString> codigoNcm;   // none when the field is null
    QString codigoCest;
    QString situacaoPisCofins;
    QString codigoNaturezaReceita;
    QVariant idNaturezaReceita;   // null when none
    QString situacaoPcFisica;
    QString codigoNaturezaReceitaFisica;
    QVariant idNaturezaReceitaFisica;
    QDateTime inicioVigencia;   // invalid when null
    QDateTime fimVigencia;

    static Registro Le(db::TQuery& classificacao);
};

// A row of one of a classification's lists by CFOP (IPI, PIS/COFINS of legal entities or of natural
// persons): a CFOP appears once per classification in each list.
struct LinhaPorCfop {
    QString tabela;   // the list's table, e.g. kelba_fis.classificacao_fiscal_pc
    QString chave;    // the table's key column
    QVariant id;
    QVariant idClassificacao;
    QString cfop;

    static LinhaPorCfop Le(db::TQuery& linha, const QString& tabela, const QString& chave);
};

// What the rules read of a row of a PIS/COFINS variation by CFOP.
struct VariacaoPorCfop {
    LinhaPorCfop linha;
    QString situacaoPisCofins;
    QString codigoNaturezaReceita;
    QVariant idNaturezaReceita;

    static VariacaoPorCfop Le(db::TQuery& variacao, const QString& tabela, const QString& chave);
};

// What the rules read of a customer's PIS/COFINS variation; a customer appears once per
// classification.
struct VariacaoPorCliente {
    bool nova = false;   // being inserted: only a new row can repeat a customer
    QVariant idClassificacao;
    double codigoCliente = 0;
    QString situacaoPisCofins;
    bool naturezaExigida = false;   // the screen takes a revenue nature for this situation
    double idNaturezaReceita = 0;

    static VariacaoPorCliente Le(db::TQuery& variacao, bool naturezaExigida);
};

// What the rules read of an FCP rate by state; a state appears once per classification.
struct AliquotaFcp {
    bool nova = false;   // being inserted: only a new row can repeat a state
    QVariant idClassificacao;
    QString descricaoClassificacao;   // named in the message of a repeated state
    QString uf;
    double aliquotaFcp = 0;

    static AliquotaFcp Le(db::TQuery& aliquota, const QString& descricaoClassificacao);
};

// What an output PIS/COFINS situation says: taxed at zero rate or exempt, it requires a revenue
// nature not taxed. An empty code or one that is no output situation requires nothing.
struct SituacaoPisCofins {
    bool obrigaNaturezaReceita = false;
};
SituacaoPisCofins FatosDaSituacaoPisCofins(const QString& codigoSituacaoPisCofins);
inline bool obrigaNaturezaReceitaNTributada(const QString& codigoSituacaoPisCofins)
{
    return FatosDaSituacaoPisCofins(codigoSituacaoPisCofins).obrigaNaturezaReceita;
}
// The message of a missing revenue nature where the situation requires one.
Mensagem MensagemErroNaturezaReceita();

// What an IPI situation says: its description, the taxation type it fixes (none: the user chooses)
// and its zero-rate flag as stored (1: taxed at zero rate; null reads 0). None when the code is not
// registered.
struct SituacaoIpi {
    QVariant descricao;
    std::optional<int> tipoTributacao;
    int tributadoAliquotaZero = 0;
};
std::optional<SituacaoIpi> FatosDaSituacaoIpi(const QString& codigoSituacaoIpi);

// A CEST code is empty or has seven digits (other characters do not count).
bool CestValido(const QString& codigoCest);
Mensagem MensagemCestInvalido();

std::vector<Violacao> Valida(const Registro& registro);
std::vector<Violacao> Valida(const LinhaPorCfop& linha);
std::vector<Violacao> Valida(const VariacaoPorCfop& variacao);
std::vector<Violacao> Valida(const VariacaoPorCliente& variacao);
std::vector<Violacao> Valida(const AliquotaFcp& aliquota);

}  // namespace Classificacao
