// A statement carrying a password is recognised however it is written.
#include "db/dialect/Secrets.h"

#include <gtest/gtest.h>

namespace {

// Checks that a statement is judged by its tokens: spacing, letter case, comments and surrounding
// blocks do not hide a SET ROLE or an IDENTIFIED BY, while the same words inside a literal, a
// quoted name or a comment do not count.
TEST(CarriesSecret, DecidesByTokens)
{
    // Text that cannot be split into tokens counts as secret, so doubt falls on the side of hiding
    // it. SET ROLE is enough without a password, and role_id or a lone identified is not.
    const struct {
        const char* sql;
        bool secret;
    } cases[] = {
        {"SET ROLE KELBA_USER IDENTIFIED BY segredo", true},
        {"  set  role\n\tkelba_user identified by segredo", true},
        {"/*PRG #1500*/ SET ROLE r IDENTIFIED BY p", true},
        {"-- role\nSET ROLE r IDENTIFIED BY p", true},
        {"SET/**/ROLE r", true},
        {"BEGIN SET ROLE r IDENTIFIED BY p; END;", true},
        {"BEGIN KELBA.PKG_KELBA.SET_EMPRESA(1); SET ROLE r IDENTIFIED BY p; COMMIT; END;", true},
        {"BEGIN IF :x = 1 THEN SET ROLE r IDENTIFIED BY p; END IF; END;", true},
        {"ALTER USER u IDENTIFIED\nBY p", true},
        {"SET ROLE r IDENTIFIED BY \"p", true},   // cannot be tokenized
        {"select 'SET ROLE r IDENTIFIED BY p' from dual", false},
        {"select \"SET ROLE\" from t", false},
        {"select 1 from dual -- set role r identified by p", false},
        {"/* SET ROLE r IDENTIFIED BY p */ select 1 from dual", false},
        {"update t set valor = 1 where role_id = 2", false},
        {"select role, identified from t", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(db::dialect::carriesSecret(QString::fromUtf8(c.sql)), c.secret) << c.sql;
}

}  // namespace
