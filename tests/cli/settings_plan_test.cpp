// Checks of new settings and of MAC texts given by the user.
#include "tools/cli/discovery.h"
#include "tools/cli/settings_plan.h"

#include <gtest/gtest.h>

TEST(SettingsPlan, ValuesChecks)
{
    struct Case {
        SETTINGS_CHANGE_T change;
        const char* problem; // empty: accepted
    };
    const Case cases[] = {
        {{true, "", "", "", "", ""}, ""},
        {{false, "10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""}, ""},
        {{false, "10.0.0.5", "10.0.0.5", "255.255.255.255", "10.0.0.53", "10.0.0.54"}, ""},
        {{false, "010.0.0.5", "10.0.0.1", "255.255.255.000", "10.0.0.53", ""}, ""},
        {{false, "10.0.0.256", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""}, "Invalid IP Address."},
        {{false, "10.0.0.5", "", "255.255.255.0", "10.0.0.53", ""}, "Invalid Gateway."},
        {{false, "10.0.0.5", "10.0.0.1", "255.255.255", "10.0.0.53", ""}, "Invalid Subnet Mask."},
        {{false, "10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "x"}, "Invalid Secondary DNS."},
        {{false, "10.0.0.5", "10.0.0.1", "0.0.0.0", "10.0.0.53", ""},
            "Subnet mask 0.0.0.0 is not a run of ones followed by zeros."},
        {{false, "10.0.0.5", "10.0.0.1", "255.255.254.1", "10.0.0.53", ""},
            "Subnet mask 255.255.254.1 is not a run of ones followed by zeros."},
        {{false, "10.0.0.5", "10.0.1.1", "255.255.255.0", "10.0.0.53", ""},
            "Gateway 10.0.1.1 is outside the subnet of 10.0.0.5/255.255.255.0."},
    };
    for (const Case& c : cases) {
        const auto problem = CheckChangeValues(c.change);
        EXPECT_EQ(problem.value_or(""), c.problem) << c.change.strIp << " " << c.change.strMask;
    }
}

TEST(SettingsPlan, MacTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"025E00000101", "025E00000101"},
        {"02:5e:00:00:01:0a", "025E0000010A"},
        {"02-5E-00-00-01-0A", "025E0000010A"},
        {"025E0000010", ""},
        {"025E000001011", ""},
        {"02:5E:00:00:01:0A:", ""},
        {":025E0000010A", ""},
        {"0:25E00000101", ""},
        {"02 5E 00 00 01 0A", ""},
        {"025E0000010G", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NormalizeMacText(text).value_or(""), expected) << text;
}
