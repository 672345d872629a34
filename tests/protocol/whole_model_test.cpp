// The DiscoverAck parser hands over the model text whole, however long, while the record's
// field keeps its capacity.
#include "protocol/msg_handle.h"
#include "protocol_test_support.h"

#include "base/wide_text.h"
#include "protocol/cipher.h"

#include <gtest/gtest.h>

#include <string>

using namespace protocol_test;

namespace {

// Wraps the given Params in a version 2.0 message with a fixed MAC, so each case also shows that
// the MAC is still parsed beside the model.
std::string DiscoverAck(const std::string& params)
{
    return "<Msg><Protocal>2.0</Protocal><Params><MAC>001A2BC3D4FF</MAC>" + params + "</Params></Msg>";
}

TEST(WholeModel, LongNamesAreHandedOverWholeBesideTheCutField)
{
    struct Case {
        const char* what;
        std::string params;
        std::u16string whole;
        std::u16string field;
    };
    const std::string long200(200, 'M');
    // 100 'a', then SOH and a tab, then 100 'b': 202 characters, so the field's cut falls inside
    // the 'a' run.
    const std::string longControl = std::string(100, 'a') + "\x01\t" + std::string(100, 'b');
    // Each expected field is the first 63 characters of the model, e.g. 200 'M' gives 63 'M'; an
    // empty Model element after a long one leaves the long text in place.
    const Case cases[] = {
        {"short", "<Model>IM-700</Model>", u"IM-700", u"IM-700"},
        {"200 characters", "<Model>" + long200 + "</Model>", std::u16string(200, u'M'), std::u16string(63, u'M')},
        {"non-ASCII and long", "<Model>" + std::string(70, 'x') + "T\xC3\xBCr</Model>",
            std::u16string(70, u'x') + u"T\u00FCr", std::u16string(63, u'x')},
        {"control characters kept", "<Model>" + longControl + "</Model>",
            std::u16string(100, u'a') + u"\u0001\t" + std::u16string(100, u'b'), std::u16string(63, u'a')},
        {"last with text wins", "<Model>first</Model><Model>" + long200 + "</Model><Model/>", std::u16string(200, u'M'),
            std::u16string(63, u'M')},
        {"none", "", u"", u""},
    };
    for (const Case& c : cases) {
        for (const bool encrypted : {false, true}) {
            const std::string text = DiscoverAck(c.params);
            // Each case is parsed both as plain bytes (passed as 1) and as an envelope made with
            // kAnyDeviceKey (passed as 2).
            Body body(encrypted ? Envelope(text, kAnyDeviceKey, true) : ToBytes(text));
            DISCOVER_ACK_T ack{};
            // Starts non-empty, so each case shows the parser overwrites it, and the "none" case
            // shows it is emptied.
            std::u16string whole = u"left from before";
            ASSERT_EQ(CMsgHandle::ParseDiscoverAckMsg(body.Data(), &ack, body.Length(), encrypted ? 2 : 1, &whole), 0)
                << c.what;
            EXPECT_EQ(whole, c.whole) << c.what;
            EXPECT_EQ(FieldView(ack.szModel), c.field) << c.what;
            EXPECT_EQ(FieldView(ack.szMAC), u"001A2BC3D4FF") << c.what;
        }
    }
}

TEST(WholeModel, AFailedParseLeavesNoModel)
{
    // The root element is not Msg, so the parse fails even though a Model element is present.
    Body body(ToBytes("<NotMsg><Params><Model>X</Model></Params></NotMsg>"));
    DISCOVER_ACK_T ack{};
    // The stale text must be cleared by a failed parse, not left behind.
    std::u16string whole = u"left from before";
    EXPECT_EQ(CMsgHandle::ParseDiscoverAckMsg(body.Data(), &ack, body.Length(), 1, &whole), -1);
    EXPECT_TRUE(whole.empty());
}

} // namespace
