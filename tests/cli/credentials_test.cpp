// The login is checked against the Authenticate request's fields before anything is sent.
#include "tools/cli/credentials.h"

#include <gtest/gtest.h>

TEST(Credentials, LoginMustFitTheAuthenticateRequest)
{
    // Both fields must fit in a capacity of 63 characters: exactly 63 is accepted and 64 is
    // refused.
    EXPECT_EQ(LoginFieldCapacity(), 63u);
    const std::u16string fits(63, u'x');
    const std::u16string tooLong(64, u'x');
    struct Case {
        CREDENTIALS_T login;
        const char* problem; // empty: accepted
    };
    const Case cases[] = {
        {{u"admin", u"secret"}, ""},
        {{fits, fits}, ""},
        {{u"", u"secret"}, "the user name is empty."},
        {{u"admin", u""}, "the password is empty."},
        {{tooLong, u"secret"}, "the user name has 64 characters; the device's Authenticate request holds at most 63."},
        {{u"admin", tooLong}, "the password has 64 characters; the device's Authenticate request holds at most 63."},
    };
    // CheckLogin returns a problem text, or nothing when the login is accepted, so value_or("")
    // matches the empty problem of the accepted cases.
    for (const Case& c : cases)
        EXPECT_EQ(CheckLogin(c.login).value_or(""), c.problem) << c.problem;
}
