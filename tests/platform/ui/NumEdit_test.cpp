// The numeric edit: what typing does, what it shows focused and not, and what reaches the field.
#include "DataFixture.h"

#include "ui/controls/TDBNumEdit.h"

namespace {

class NumEdit : public DataTest {
protected:
    NumEdit()
    {
        edit = add(new ui::TDBNumEdit(&form, "DBNumEdit1"));
        edit->SetDataSource(&ds);
        edit->SetDataField("ALIQUOTA");
        activate(&form);
    }
    // Types into the edit of the second record, whose rate is empty.
    QString typed(const QString& keys)
    {
        // The table test calls this repeatedly on one edit, so the text of the previous case is
        // cleared before the keys go in.
        q.Last();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, keys);
        return edit->text();
    }
    ui::TDBNumEdit* edit;
};

TEST_F(NumEdit, TypingKeepsDigitsOneDecimalSeparatorAndTogglesTheSign)
{
    // A minus flips the sign wherever it is typed: "1-2-3-" flips three times and ends negative.
    // Either separator key gives the locale's own, and a second one is dropped while its digits
    // stay, so "1,2.3" becomes 1,23.
    const struct {
        const char* keys;
        const char* brazil;    // decimal comma
        const char* english;   // decimal point
    } cases[] = {
        {"12,5", "12,5", "12.5"},
        {"12.5", "12,5", "12.5"},
        {"1,2.3", "1,23", "1.23"},
        {"1x2 a%", "12", "12"},
        {"12-", "-12", "-12"},
        {"-12-", "12", "12"},
        {"1-2-3-", "-123", "-123"},
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.keys), c.brazil) << c.keys;
    // The edit already exists here, so it has to follow a default locale changed after its
    // construction.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& c : cases) EXPECT_EQ(typed(c.keys), c.english) << c.keys;
}

TEST_F(NumEdit, NoDecimalSeparatorWithoutDecimals)
{
    // The separator is refused but the digit after it is kept, hence 125 and not 12.
    edit->SetDecimals(0);
    EXPECT_EQ(typed("12,5"), "125");
}

TEST_F(NumEdit, NotFocusedItShowsTheFormattedValueAndFocusedTheBareNumber)
{
    EXPECT_EQ(edit->text(), "1.234,50");
    EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1234,50");
    leave();
    EXPECT_EQ(edit->text(), "1.234,50");
    edit->SetDecimals(4);
    EXPECT_EQ(edit->text(), "1.234,5000");
    edit->SetShowSeparator(false);
    EXPECT_EQ(edit->text(), "1234,5000");
    // The second record's rate is null, which shows as empty text and not as a formatted zero.
    q.Next();
    EXPECT_EQ(edit->text(), "");
}

TEST_F(NumEdit, LeavingWritesTheValueAndAnEmptyEditWritesNull)
{
    typed("-1234,56");
    EXPECT_EQ(q.State(), db::TDataSetState::Edit);
    leave();
    EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA").AsFloat(), -1234.56);
    EXPECT_EQ(edit->text(), "-1.234,56");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_DOUBLE_EQ(edit->Value(), 0);   // empty counts as 0
    leave();
    EXPECT_TRUE(q.FieldByName("ALIQUOTA").IsNull());
}

TEST_F(NumEdit, EscRestoresTheFieldsValue)
{
    edit->setFocus();
    // Drops any selection and puts the cursor after "1234,50", so the keys are appended: "99"
    // makes 1234,5099 and "-" then turns the sign.
    edit->end(false);
    QTest::keyClicks(edit, "99-");
    EXPECT_EQ(edit->text(), "-1234,5099");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "1234,50");
    leave();
    EXPECT_DOUBLE_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 1234.5);
}

}  // namespace
