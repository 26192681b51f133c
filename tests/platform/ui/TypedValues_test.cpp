// What a user types into a date or a number is stored exactly as typed, or refused with a message
// that names the field: the text stays for correcting, the focus comes back, the field is unchanged.
#include "DataFixture.h"

#include "ui/controls/TDBDateEdit.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QLabel>

namespace {

class TypedValues : public DataTest {
protected:
    TypedValues()
    {
        upd.ModifySQL.SetText("update t set codigo = :codigo, aliquota = :aliquota, inicio = :inicio where id = :OLD_ID");
        caption = add(new QLabel("Início Vigência", &form));
        date = add(new ui::TDBDateEdit(&form, "DBDT_InicioVigencia"));
        date->SetDataSource(&ds);
        date->SetDataField("INICIO");
        rateCaption = add(new QLabel("Alíquota", &form));
        rate = add(new ui::TDBNumEdit(&form, "DBNumEdit1"));
        rate->SetDataSource(&ds);
        rate->SetDataField("ALIQUOTA");
        activate(&form);
    }

    // Types into a control of record `id` as a user does: focus, select all, keys; then leaves it.
    void typeAndLeave(QLineEdit* edit, int id, const QString& keys)
    {
        q.Cancel();
        ASSERT_TRUE(q.Locate({"ID"}, {id}));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (keys.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
        leave();
        QCoreApplication::processEvents();
    }

    // The record saved to the database and read back: the column as the host writes it.
    QString saved(int id, const char* column)
    {
        if (q.State() != db::TDataSetState::Browse) q.Post();
        t.save(q);
        return t.scalar(QString("select %1 from t where id = %2").arg(column).arg(id));
    }

    QLabel* caption;
    ui::TDBDateEdit* date;
    QLabel* rateCaption;
    ui::TDBNumEdit* rate;
};

TEST_F(TypedValues, ATypedDateIsStoredAsTyped)
{
    const struct {
        int id;              // 1 holds 01/03/2024, 2 no date
        const char* keys;
        const char* stored;
    } cases[] = {
        {1, "01012026", "01/01/2026"},
        {2, "01012026", "01/01/2026"},
        {1, "31/12/2030", "31/12/2030"},
        {2, "31/12/2030", "31/12/2030"},
        {1, "01/01/2026", "01/01/2026"},
        {1, "5/7/2026", "05/07/2026"},
        {1, "29/02/2028", "29/02/2028"},
        {1, "31/12/9999", "31/12/9999"},
        {1, "", "<null>"},
        {1, "ab01-01.2026", "01/01/2026"},   // only digits and slashes reach the text
    };
    for (const auto& c : cases) {
        typeAndLeave(date, c.id, c.keys);
        EXPECT_EQ(saved(c.id, "inicio"), QString(c.stored)) << c.keys;
    }
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(TypedValues, ADateThatDoesNotExistIsRefusedAndStaysToBeCorrected)
{
    for (const char* keys : {"31/02/2026", "00/13/2026", "29/02/2027", "00/01/2026", "32012026", "1/1/26", "0101202", "//"}) {
        const size_t before = dialogs.shown().size();
        typeAndLeave(date, 1, keys);
        ASSERT_EQ(dialogs.shown().size(), before + 1) << keys;
        EXPECT_EQ(dialogs.shown().back().type, ui::mtWarning);
        EXPECT_EQ(dialogs.shown().back().text,
                  QString("O campo \"Início Vigência\" não aceita \"%1\": informe uma data existente como dd/mm/aaaa, com ou sem as barras.").arg(keys));
        EXPECT_TRUE(date->hasFocus()) << keys;
        EXPECT_EQ(date->text(), keys);
        EXPECT_EQ(q.FieldByName("INICIO").AsDateTime().date(), QDate(2024, 3, 1)) << keys;
    }
    // Correcting the text lets it through.
    date->selectAll();
    QTest::keyClicks(date, "28/02/2026");
    leave();
    EXPECT_EQ(saved(1, "inicio"), "28/02/2026");
}

// What a number edit takes: a field's range and the edit's decimals; the field's name is the label's.
TEST_F(TypedValues, ARateTakesOnlyWhatItsFieldCanHold)
{
    q.FieldByName("ALIQUOTA").SetRange(0, 100);
    const struct {
        const char* keys;
        const char* stored;   // null: refused
    } cases[] = {
        {"12,5", "12,5"},       {"100", "100"},    {"0", "0"},         {"0,07", "0,07"},     {"", "<null>"},
        {"12,505-", nullptr},   {"12-", nullptr},  {"123456789", nullptr}, {"100,01", nullptr}, {"12,505", nullptr},
        {"-", nullptr},         {",", nullptr},
    };
    for (const auto& c : cases) {
        const size_t before = dialogs.shown().size();
        typeAndLeave(rate, 2, c.keys);
        if (c.stored) {
            EXPECT_EQ(dialogs.shown().size(), before) << c.keys;
            EXPECT_EQ(saved(2, "aliquota"), QString(c.stored)) << c.keys;
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), before + 1) << c.keys;
        EXPECT_EQ(dialogs.shown().back().type, ui::mtWarning);
        EXPECT_EQ(dialogs.shown().back().text,
                  QString("O campo \"Alíquota\" não aceita \"%1\": informe um número de 0 a 100 com até 2 casas decimais.").arg(rate->text()));
        EXPECT_TRUE(rate->hasFocus()) << c.keys;
        EXPECT_FALSE(rate->text().isEmpty()) << c.keys;   // never blanked
        EXPECT_TRUE(q.FieldByName("ALIQUOTA").IsNull()) << c.keys;
    }
}

// A plain edit bound to a number: letters are the user's mistake, not an error of the database.
TEST_F(TypedValues, APlainEditOfANumberRefusesWhatIsNoNumber)
{
    auto* edit = add(new ui::TDBEdit(&form, "dbEdtAliquota"));
    edit->SetDataSource(&ds);
    edit->SetDataField("ALIQUOTA");
    edit->show();
    q.FieldByName("ALIQUOTA").SetDisplayFormat("##0.0000");
    for (const char* keys : {"ab12", "1,23456", "12;5"}) {
        const size_t before = dialogs.shown().size();
        typeAndLeave(edit, 1, keys);
        ASSERT_EQ(dialogs.shown().size(), before + 1) << keys;
        EXPECT_EQ(dialogs.shown().back().text,
                  QString("O campo \"Alíquota\" não aceita \"%1\": informe um número com até 4 casas decimais.").arg(keys));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), keys);
        EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 1234.5);
    }
    typeAndLeave(edit, 1, "-1,2345");   // no range: any sign
    EXPECT_EQ(saved(1, "aliquota"), "-1,2345");
}

// The message in the language of the session, naming the field by its translated label.
TEST_F(TypedValues, TheRefusalIsInTheSessionsLanguage)
{
    ui::TsiLangDispatcher languages(nullptr, "siLangDispatcher_Main");
    q.FieldByName("ALIQUOTA").SetRange(0, 100);
    const struct {
        int language;
        const char* dateCaption;
        const char* rateCaption;
        const char* dateMessage;
        const char* rateMessage;
    } cases[] = {
        {2, "Inicio Vigencia", "Alícuota",
         "El campo \"Inicio Vigencia\" no acepta \"31/02/2026\": ingrese una fecha existente como dd/mm/aaaa, con o sin las barras.",
         "El campo \"Alícuota\" no acepta \"-12,505\": ingrese un número de 0 a 100 con hasta 2 decimales."},
        {3, "Valid from", "Rate",
         "The field \"Valid from\" does not accept \"31/02/2026\": enter an existing date as dd/mm/yyyy, with or without the slashes.",
         "The field \"Rate\" does not accept \"-12.505\": enter a number from 0 to 100 with up to 2 decimal places."},
        {1, "Início Vigência", "Alíquota",
         "O campo \"Início Vigência\" não aceita \"31/02/2026\": informe uma data existente como dd/mm/aaaa, com ou sem as barras.",
         "O campo \"Alíquota\" não aceita \"-12,505\": informe um número de 0 a 100 com até 2 casas decimais."},
    };
    for (const auto& c : cases) {
        languages.SetActiveLanguage(c.language);
        QLocale::setDefault(c.language == 3 ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Portuguese, QLocale::Brazil));
        caption->setText(c.dateCaption);
        rateCaption->setText(c.rateCaption);
        typeAndLeave(date, 1, "31/02/2026");
        typeAndLeave(rate, 2, "12,505-");
        ASSERT_GE(dialogs.texts().size(), 2);
        EXPECT_EQ(dialogs.texts().mid(dialogs.texts().size() - 2), QStringList({c.dateMessage, c.rateMessage}));
    }
}

}  // namespace
