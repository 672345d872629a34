// The settings panel's address checks as tables of cases.
#include "core/address_input_check.h"

#include "base/wide_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A part may have leading zeros up to four characters, since "0255" passes and "00255" fails. No
// space is allowed around the quad, and an empty or overflowing part fails.
TEST(CheckIPAddressTest, AcceptsOnlyDottedQuads)
{
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"192.168.1.1", true},
        {u"0.0.0.0", true},
        {u"01.02.03.04", true},
        {u"0255.1.1.1", true},
        {u"255.255.255.255", true},
        {u"1.2.3", false},
        {u"1.2.3.4.5", false},
        {u"256.1.1.1", false},
        {u"1.2.3.256", false},
        {u"1..2.3", false},
        {u"1.2.3.", false},
        {u".1.2.3", false},
        {u" 1.2.3.4", false},
        {u"1.2.3.4 ", false},
        {u"", false},
        {u"00255.1.1.1", false},
        {u"1.2.3.4a", false},
        {u"1.2.-3.4", false},
        {u"99999999999.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckIPAddress(c.text), c.valid) << Utf16ToUtf8(c.text);
}

using Fields = std::array<AddressFieldInput, kAddressFieldCount>;

// Five enabled fields, each with a valid address; every case below starts from this set and
// changes one or two fields.
Fields ValidStaticFields()
{
    return {{{u"198.18.0.10", true}, {u"198.18.0.1", true}, {u"255.255.0.0", true}, {u"198.18.0.2", true},
        {u"198.18.0.3", true}}};
}

TEST(CheckInputTest, ReportsOnlyTheFirstInvalidEnabledField)
{
    struct Case {
        const char* name;
        Fields fields;
        std::optional<AddressField> firstInvalid;
    };
    std::vector<Case> cases;
    cases.push_back({"all valid", ValidStaticFields(), std::nullopt});

    Fields emptySecondary = ValidStaticFields();
    emptySecondary[kFieldSecondaryDns].text.clear();
    // Only the secondary DNS may be left empty; the same change on the primary DNS is reported.
    cases.push_back({"empty secondary DNS passes", emptySecondary, std::nullopt});

    Fields emptyPrimary = ValidStaticFields();
    emptyPrimary[kFieldPrimaryDns].text.clear();
    cases.push_back({"empty primary DNS fails", emptyPrimary, kFieldPrimaryDns});

    Fields severalBad = ValidStaticFields();
    severalBad[kFieldGateway].text = u"1.2.3";
    severalBad[kFieldSubnetMask].text = u"x";
    // Both gateway and mask are bad, but only the gateway is expected, so the gateway is checked
    // before the mask.
    cases.push_back({"gateway reported before mask", severalBad, kFieldGateway});

    Fields shortValid = ValidStaticFields();
    shortValid[kFieldIp].text = u"1.2.3.4"; // seven characters: the shortest allowed
    cases.push_back({"seven characters pass", shortValid, std::nullopt});

    Fields tooLong = ValidStaticFields();
    tooLong[kFieldSecondaryDns].text = u"0001.0001.0001.0001.0001.0001.01"; // not a quad anyway
    cases.push_back({"bad secondary DNS", tooLong, kFieldSecondaryDns});

    // Every field is disabled, so nothing is checked, whatever text each one holds.
    Fields dhcp;
    for (AddressFieldInput& field : dhcp)
        field.enabled = false;
    cases.push_back({"DHCP on checks nothing", dhcp, std::nullopt});

    // nullopt means that no enabled field failed.
    for (const Case& c : cases)
        EXPECT_EQ(FirstInvalidAddressField(c.fields), c.firstInvalid) << c.name;
}

TEST(CheckInputTest, RefusesAddressesNoDeviceMayTake)
{
    struct Case {
        const char16_t* ip;
        const char16_t* gateway;
        const char16_t* mask;
        const char* message; // empty: accepted
    };
    // Each row sets IP, gateway and mask on the valid base set; an empty message means the address
    // is accepted.
    const Case cases[] = {
        {u"198.18.0.10", u"198.18.0.1", u"255.255.255.0", ""},
        {u"0.0.0.0", u"198.18.0.1", u"255.255.255.0", "IP Address 0.0.0.0 is the unspecified address."},
        {u"198.18.0.255", u"198.18.0.1", u"255.255.255.0",
            "IP Address 198.18.0.255 is a broadcast address of its subnet."},
        {u"198.18.0.0", u"198.18.0.1", u"255.255.255.0", "IP Address 198.18.0.0 is the network address of its subnet."},
        {u"239.1.2.3", u"198.18.0.1", u"255.255.255.0", "IP Address 239.1.2.3 is a multicast address."},
        {u"127.0.0.1", u"198.18.0.1", u"255.255.255.0", "IP Address 127.0.0.1 is a loopback address."},
        {u"198.18.0.1", u"198.18.0.001", u"255.255.255.0", "IP Address 198.18.0.1 is the gateway's address."},
        {u"198.18.0.1", u"198.18.0.1", u"255.255.255", "Invalid Subnet Mask."},
    };
    for (const Case& c : cases) {
        Fields fields = ValidStaticFields();
        fields[kFieldIp].text = c.ip;
        fields[kFieldGateway].text = c.gateway;
        fields[kFieldSubnetMask].text = c.mask;
        // value_or turns "no problem" into empty text, so accepted rows compare equal to "".
        EXPECT_EQ(Utf16ToUtf8(AddressInputProblem(fields).value_or(u"")), c.message) << Utf16ToUtf8(c.ip);
    }
    Fields dhcp = ValidStaticFields();
    dhcp[kFieldIp].text = u"0.0.0.0";
    for (AddressFieldInput& field : dhcp)
        field.enabled = false;
    // With every field disabled, even the unspecified address raises no problem.
    EXPECT_EQ(AddressInputProblem(dhcp), std::nullopt);
}

} // namespace
