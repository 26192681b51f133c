#include "RotinasBanco.h"

#include "db/Exceptions.h"
#include "db/TQuery.h"
#include "db/dialect/Tokenizer.h"

#include <QRegularExpression>

namespace {

// Trims blanks and control characters at both ends.
QString trimControls(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    return text.mid(begin, end - begin);
}

// A plain name of the database, or one qualified by up to `dots` others ("KELBA_FIS.EMPRESA").
bool isName(const QString& text, int dots)
{
    static const QRegularExpression part(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    const QStringList parts = text.split(u'.');
    if (parts.size() > dots + 1) return false;
    for (const QString& p : parts)
        if (!part.match(p).hasMatch()) return false;
    return true;
}

// A column as BuscaValor's callers write it: a name, or a function over names and whole numbers
// ("UPPER(substr(Descricao,1,255))"). Nothing that could end the expression or start another one.
class ColumnExpression {
public:
    static bool valid(const QString& text)
    {
        ColumnExpression e(text);
        return e.term(0) && e.at_ == text.size();
    }

private:
    explicit ColumnExpression(const QString& text) : text_(text) {}
    void skipBlanks()
    {
        while (at_ < text_.size() && text_[at_] == u' ') ++at_;
    }
    // Whether the next character after blanks is `c`.
    bool next(char16_t c)
    {
        skipBlanks();
        return at_ < text_.size() && text_[at_] == c;
    }
    // Functions nest a few levels at most; a deeper text is refused before it can exhaust the stack.
    static constexpr int kMaxDepth = 32;
    bool term(int depth)
    {
        if (depth > kMaxDepth) return false;
        skipBlanks();
        static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_$#.]*"));
        const QString w = word.match(text_, at_, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption).captured();
        at_ += w.size();
        static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
        if (number.match(w).hasMatch()) return true;
        if (!isName(w, 1)) return false;
        if (!next(u'(')) return true;
        do {
            ++at_;
            if (!term(depth + 1)) return false;
        } while (next(u','));
        if (!next(u')')) return false;
        ++at_;
        skipBlanks();
        return true;
    }
    const QString& text_;
    qsizetype at_ = 0;
};

[[noreturn]] void invalidName(const QString& name)
{
    throw db::EDatabaseError(QStringLiteral("Nome inválido para o banco de dados: \"%1\"").arg(name));
}

// One comparison of BuscaValor's condition: a column equal to a constant.
struct Igualdade {
    QString coluna;
    QVariant valor;
};

// BuscaValor's condition as its callers write it: `column = 'text'` or `column = number`, joined by
// AND. The columns are checked names and the constants become bound values, so the text never goes
// into the statement as it stands.
std::vector<Igualdade> condicaoChecada(const QString& condicao)
{
    using db::dialect::TokenType;
    const auto invalida = [&] {
        throw db::EDatabaseError(QStringLiteral("Condição inválida para o banco de dados: \"%1\"").arg(condicao));
    };
    std::vector<db::dialect::Token> t;
    try {
        for (db::dialect::Token& token : db::dialect::tokenize(condicao))
            if (token.significant()) t.push_back(std::move(token));
    } catch (const db::EDatabaseError&) {
        invalida();
    }
    std::vector<Igualdade> igualdades;
    for (size_t i = 0; i < t.size(); i += 3) {
        if (!igualdades.empty() && !t[i++].isWord("AND")) invalida();
        if (i + 3 > t.size()) invalida();
        const db::dialect::Token& coluna = t[i];
        const db::dialect::Token& valor = t[i + 2];
        if (coluna.type != TokenType::Word || !isName(coluna.text, 0) || !t[i + 1].is(TokenType::Operator, "=")) invalida();
        if (valor.type == TokenType::String)
            igualdades.push_back({coluna.text, valor.text.mid(1, valor.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"))});
        else if (valor.type == TokenType::Number)
            igualdades.push_back({coluna.text, valor.text.toDouble()});
        else
            invalida();
    }
    return igualdades;
}

}  // namespace

QString NomeDeObjeto(const QString& Nome, int Pontos)
{
    if (!isName(Nome, Pontos)) invalidName(Nome);
    return Nome;
}

QDateTime DataHoraServidor()
{
    db::TQuery q;
    q.SQL().Add(QStringLiteral("SELECT SYSDATE ") + QStringLiteral("\"Data\"") + QStringLiteral(" FROM DUAL"));
    q.Open();
    return q.FieldByName(QStringLiteral("Data")).AsDateTime();
}

double ProximaSequencia(const QString& Sequencia)
{
    const QString name = trimControls(Sequencia);
    const db::EDatabaseError naoExiste(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    // What is not a name names no sequence: the caller hears what it hears of a missing one.
    if (!isName(name, 1)) throw naoExiste;
    db::TQuery q;
    q.SQL().Add(QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
    try {
        q.Open();
    } catch (const db::EDBEngineError& e) {
        // The engine refusing the statement is the sequence missing; a lost server, a lock waited
        // for in vain and the like go on as themselves.
        if (e.kind() != db::ErrorKind::Other) throw;
        throw naoExiste;
    }
    return q.FieldByName(QStringLiteral("SEQUENCIAL")).AsFloat();
}

QVariant EmpresaAtual()
{
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"));
    q.Open();
    return q.FieldByName(QStringLiteral("EMPRESA")).AsInteger();
}

QString NomeDaEmpresa(double Empresa)
{
    if (Empresa <= 0) return QStringLiteral("<Todas>");
    db::TQuery q;
    q.SQL().Add(QStringLiteral("select RAZAO_SOCIAL NOME from KELBA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(Empresa);
    q.Open();
    if (q.IsEmpty()) return {};
    // Unicode case mapping, whatever the machine's locale: accented letters become capitals too.
    return q.FieldByName(QStringLiteral("NOME")).AsString().toUpper();
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    try {
        db::TQuery q;
        q.SQL().Add(QStringLiteral("SELECT LOGOTIPO FROM KELBA_FIS.EMPRESA"));
        q.SQL().Add(QStringLiteral(" WHERE CODIGO_EMPRESA = KELBA.PKG_KELBA.GET_EMPRESA"));
        q.Open();
        if (q.IsEmpty() || q.FieldByName(QStringLiteral("LOGOTIPO")).IsNull()) return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q.FieldByName(QStringLiteral("LOGOTIPO")).AsBytes())) return nullptr;
        return image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

QVariant BuscaValor(const QString& Tabela, const QString& Coluna, const QString& ColunaChave, const QString& Condicao,
                    const QVariant& Valor)
{
    // Only checked names go into the text; the key's value and the condition's constants are bound.
    if (!ColumnExpression::valid(Coluna)) invalidName(Coluna);
    const std::vector<Igualdade> condicao = condicaoChecada(Condicao);
    db::TQuery q;
    q.SQL().Add(QStringLiteral("SELECT ") + Coluna + QStringLiteral(" FROM ") + NomeDeObjeto(Tabela, 1) + QStringLiteral(" WHERE ") +
                NomeDeObjeto(ColunaChave, 1) + QStringLiteral(" = :1"));
    for (size_t i = 0; i < condicao.size(); ++i)
        q.SQL().Add(QStringLiteral("AND ") + condicao[i].coluna + QStringLiteral(" = :") + QString::number(i + 2));
    q.ParamByName(QStringLiteral("1")).SetAsString(db::variantToText(Valor));
    for (size_t i = 0; i < condicao.size(); ++i) q.ParamByName(QString::number(i + 2)).SetValue(condicao[i].valor);
    q.Open();
    if (q.IsEmpty()) return QVariant();
    return q.Fields(0).AsVariant();
}

bool RegistroModificado(db::TQuery* DataSet)
{
    if (!DataSet || !DataSet->Active() || (DataSet->IsEmpty() && DataSet->State() != db::TDataSetState::Insert)) return false;
    const db::TDataSetState state = DataSet->State();
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        db::TField& field = DataSet->Fields(i);
        if (field.IsBlob()) {
            if (field.Modified()) return true;
        } else if (state == db::TDataSetState::Edit) {
            if (db::variantToText(field.AsVariant()) != db::variantToText(field.OldValue())) return true;
        } else if (state == db::TDataSetState::Insert) {
            if (!field.IsNull()) return true;
        }
    }
    return false;
}

QString ApenasDigitos(const QString& Texto)
{
    QString digits;
    for (const QChar c : Texto)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}
