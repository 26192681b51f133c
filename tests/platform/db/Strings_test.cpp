// Lists of lines as statements and parameter lists hold them.
#include "db/TStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, LinesTextAndValues)
{
    db::TStrings s;
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    s.SetText("LANGUAGE=3\r\nDEFAULT COMPANY=7\nLANGUAGE=2\r");
    EXPECT_EQ(s.Lines(), QStringList({"LANGUAGE=3", "DEFAULT COMPANY=7", "LANGUAGE=2"}));
    EXPECT_EQ(s.Text(), "LANGUAGE=3\r\nDEFAULT COMPANY=7\r\nLANGUAGE=2\r\n");
    EXPECT_EQ(s.Values("language"), "3");   // the first of two, names without case
    EXPECT_EQ(s.Values("default company"), "7");
    EXPECT_EQ(s.Values("PATH"), "");
    s.Add("x");
    s.Delete(0);
    EXPECT_EQ(changes, 3);
}

TEST(Strings, CommaTextQuotesWhatNeedsIt)
{
    db::TStrings s;
    s.SetLines({"\"CODIGO_NCM\"", "DESCRICAO", "com espaço", "a,b", ""});
    EXPECT_EQ(s.CommaText(), "\"\"\"CODIGO_NCM\"\"\",DESCRICAO,\"com espaço\",\"a,b\",\"\"");
    db::TStrings back;
    back.SetCommaText(s.CommaText());
    EXPECT_EQ(back.Lines(), s.Lines());
    back.SetCommaText("a b,c");   // an unquoted blank separates items too
    EXPECT_EQ(back.Lines(), QStringList({"a", "b", "c"}));
}

}  // namespace
