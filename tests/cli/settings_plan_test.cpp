// Checks of new settings and of MAC texts given by the user.
#include "tools/cli/discovery.h"
#include "tools/cli/settings_plan.h"

#include <gtest/gtest.h>

namespace {

// Builds a static change: false in the DHCP flag, then IP, gateway, mask and the two DNS servers
// in that order.
SETTINGS_CHANGE_T Static(const char* ip, const char* gateway, const char* mask, const char* dns1, const char* dns2)
{
    return {false, ip, gateway, mask, dns1, dns2};
}

} // namespace

TEST(SettingsPlan, ValuesChecks)
{
    struct Case {
        SETTINGS_CHANGE_T change;
        const char* problem; // empty: accepted
    };
    // A DHCP change with no values is accepted. Leading zeros in octets, as in 010 or 000, are
    // accepted. An empty secondary DNS is accepted, but an empty gateway is not.
    const Case cases[] = {
        {{true, {}, {}, {}, {}, {}}, ""},
        {Static("10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""), ""},
        {Static("10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "10.0.0.54"), ""},
        {Static("010.0.0.5", "10.0.0.1", "255.255.255.000", "10.0.0.53", ""), ""},
        {Static("10.0.0.256", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""), "Invalid IP Address."},
        {Static("10.0.0.5", "", "255.255.255.0", "10.0.0.53", ""), "Invalid Gateway."},
        {Static("10.0.0.5", "10.0.0.1", "255.255.255", "10.0.0.53", ""), "Invalid Subnet Mask."},
        {Static("10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "x"), "Invalid Secondary DNS."},
        {Static("10.0.0.5", "10.0.0.1", "0.0.0.0", "10.0.0.53", ""),
            "Subnet mask 0.0.0.0 is not a run of ones followed by zeros."},
        {Static("10.0.0.5", "10.0.0.1", "255.255.254.1", "10.0.0.53", ""),
            "Subnet mask 255.255.254.1 is not a run of ones followed by zeros."},
        {Static("10.0.0.5", "10.0.1.1", "255.255.255.0", "10.0.0.53", ""),
            "Gateway 10.0.1.1 is outside the subnet of 10.0.0.5/255.255.255.0."},
        // The device addresses no device may take.
        {Static("0.0.0.0", "0.0.0.1", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 0.0.0.0 is the unspecified address."},
        {Static("10.0.0.255", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 10.0.0.255 is a broadcast address of its subnet."},
        {Static("10.0.0.0", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 10.0.0.0 is the network address of its subnet."},
        {Static("010.000.000.000", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 010.000.000.000 is the network address of its subnet."},
        {Static("255.255.255.255", "255.255.255.255", "255.255.255.255", "10.0.0.53", ""),
            "IP Address 255.255.255.255 is a broadcast address of its subnet."},
        {Static("224.0.0.5", "224.0.0.1", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 224.0.0.5 is a multicast address."},
        {Static("127.0.0.5", "127.0.0.1", "255.0.0.0", "10.0.0.53", ""), "IP Address 127.0.0.5 is a loopback address."},
        {Static("10.0.0.5", "10.0.0.5", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 10.0.0.5 is the gateway's address."},
        {Static("10.0.0.5", "10.0.0.005", "255.255.255.0", "10.0.0.53", ""),
            "IP Address 10.0.0.5 is the gateway's address."},
        // A /31 has neither network nor broadcast address.
        {Static("10.0.0.4", "10.0.0.5", "255.255.255.254", "10.0.0.53", ""), ""},
        // Values left out are not checked until the device's are known.
        {{false, "10.0.0.5", "10.0.0.1", "255.255.255.0", {}, {}}, ""},
        {{false, {}, "10.0.0.1", "255.255.255.0", {}, {}}, ""},
        {{false, {}, {}, {}, "x", {}}, "Invalid Primary DNS."},
    };
    for (const Case& c : cases) {
        const auto problem = CheckChangeValues(c.change);
        // The trace prints the IP and mask, with "-" for a value left out.
        EXPECT_EQ(problem.value_or(""), c.problem) << c.change.ip.value_or("-") << " " << c.change.mask.value_or("-");
    }
}

TEST(SettingsPlan, ValuesLeftOutKeepTheReportedOnes)
{
    const DEVICE_SETTINGS_T reported = {"2", "10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "10.0.0.54", "", ""};
    const SETTINGS_CHANGE_T complete = CompleteChange({false, "10.0.0.9", {}, {}, {}, ""}, reported);
    EXPECT_EQ(complete.ip, "10.0.0.9");
    EXPECT_EQ(complete.gateway, "10.0.0.1");
    EXPECT_EQ(complete.mask, "255.255.255.0");
    EXPECT_EQ(complete.dns1, "10.0.0.53");
    EXPECT_EQ(complete.dns2, ""); // an empty value given clears it
}

TEST(SettingsPlan, AlreadyAppliedComparesAddressesAsNumbers)
{
    const DEVICE_SETTINGS_T reported = {"2", "10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "", "", ""};
    struct Case {
        SETTINGS_CHANGE_T change;
        bool applied;
    };
    const Case cases[] = {
        {Static("10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""), true},
        {Static("10.0.0.005", "10.0.0.1", "255.255.255.000", "010.0.0.53", ""), true},
        {Static("10.0.0.6", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""), false},
        {Static("10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "10.0.0.54"), false},
        {{true, {}, {}, {}, {}, {}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlreadyApplied(c.change, reported), c.applied) << DescribeChange(c.change);
    // With the first reported field "0", a DHCP change counts as applied, and a static change with
    // matching addresses does not.
    EXPECT_TRUE(AlreadyApplied({true, {}, {}, {}, {}, {}}, {"0", "10.0.0.5", "", "", "", "", "", ""}));
    EXPECT_FALSE(AlreadyApplied(Static("10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", ""),
        {"0", "10.0.0.5", "10.0.0.1", "255.255.255.0", "10.0.0.53", "", "", ""}));
}

TEST(SettingsPlan, MacTexts)
{
    // Accepted forms are twelve hex digits, or six two-digit groups joined by colons or by dashes
    // used throughout. Results are in uppercase with no separators. Wrong digit counts, stray or
    // mixed separators, spaces, non-hex digits and groups of other sizes are all refused.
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
        {"02::5E:00:00:20:03", ""},
        {"02:5E-00:00:01:0A", ""},
        {"025E:00:00:01:0A", ""},
        {"02:5E:00:00:010A", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NormalizeMacText(text).value_or(""), expected) << text;
}
