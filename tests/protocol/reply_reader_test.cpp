// The small reply reader: the shapes the devices send are read without the full XML parser, and
// whatever it reads is the very tree the full parser makes of the same text; anything else is
// left to the full parser. The fuzz target fuzz_reply_reader checks the same over random texts.
#include "protocol/reply_tree.h"
#include "protocol_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace protocol_test;

namespace {

// The text as the parsers hand it on: CR LF already LF.
std::string WithLfLineEnds(const Bytes& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text.push_back(static_cast<char>(bytes[i]));
    return text;
}

void ExpectSameTreeAsFullParser(const std::string& text)
{
    ReplyTree plain;
    ASSERT_TRUE(ReadPlainReply(text, plain)) << text;
    ReplyTree full;
    ASSERT_EQ(ReadReplyDocument(text, full), ReplyDocumentStatus::Read) << text;
    EXPECT_TRUE(plain == full) << text;
}

// The ReportConfig fixture escapes a "&", which is the full parser's: only the replies that come
// by the thousand need the small reader.
TEST(ReplyReader, ReadsTheRepliesDevicesSendWithoutTheFullParser)
{
    for (const char* fixture : {"discover_ack.xml", "ack.xml", "authenticate_ack.xml"}) {
        SCOPED_TRACE(fixture);
        ExpectSameTreeAsFullParser(WithLfLineEnds(ReadFixture(fixture)));
    }
}

TEST(ReplyReader, ReadsWhatItAcceptsAsTheFullParserDoes)
{
    const char* const cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Msg><Params><IP>1.2.3.4</IP></Params></Msg>\n",
        "<Msg><Params><IP> 1.2 </IP><MAC/><Model>  </Model><FW></FW></Params></Msg>",  // blanks, empty
        "<Msg><Params><IP>a<b>c</b>d</IP><MAC><b>z</b>y</MAC></Params></Msg>",         // mixed content
        "<Msg><Params><IP>1</IP><IP>2</IP></Params><Params><IP>3</IP></Params></Msg>", // repeats
        "<Msg><A><B><C><D>deeper than kept</D>x</C></B></A></Msg>",
        "\v\f <?a?>\t<Msg>\xC3\xA9<Item>\xFF\xFE</Item></Msg>\n", // odd blanks, bytes beyond ASCII
        "<Msg>text > more</Msg>",
        "<Msg/>",
        "<Other><Params/></Other>",
    };
    for (const char* text : cases)
        ExpectSameTreeAsFullParser(text);
}

TEST(ReplyReader, LeavesWhatItDoesNotKnowToTheFullParser)
{
    const char* const cases[] = {
        "<Msg><Params><FW>a&amp;b</FW></Params></Msg>",         // entity
        "<Msg><Params><MAC>&#0;</MAC></Params></Msg>",          // a reference that ends the text
        "<Msg><!-- c --><Params/></Msg>",                       // comment
        "<Msg><Params><IP><![CDATA[1<2]]></IP></Params></Msg>", // CDATA
        "<Msg a=\"1\"><Params/></Msg>",                         // attribute
        "<Msg><IP >1</IP ></Msg>",                              // blanks inside tags
        "<Msg><IP-x>1</IP-x></Msg>",                            // a name beyond the subset
        "\xEF\xBB\xBF<Msg/>",                                   // byte order mark
        "<Msg/><Msg/>",                                         // a second root
        "<Msg/>trailing",
        "<!DOCTYPE x><Msg/>",
        "<Msg><IP>1</Ip></Msg>", // mismatched end tag: refused by the full parser
        "<Msg><IP>1</IP>",       // unclosed
        "<?xml version=\"1.0\"",
        "",
        "   ",
    };
    for (const char* text : cases) {
        ReplyTree tree;
        EXPECT_FALSE(ReadPlainReply(text, tree)) << text;
    }
}

TEST(ReplyReader, FullParserReportsTextsThatAreNoDocument)
{
    ReplyTree tree;
    EXPECT_EQ(ReadReply("<Msg><IP>1</Ip></Msg>", tree), ReplyDocumentStatus::NotXml);
    EXPECT_EQ(ReadReply("", tree), ReplyDocumentStatus::NotXml);
    EXPECT_EQ(ReadReply("<!-- only a comment -->", tree), ReplyDocumentStatus::NoRoot);
    ASSERT_EQ(ReadReply("<Msg><Params><FW>a&amp;b</FW></Params></Msg>", tree), ReplyDocumentStatus::Read);
    EXPECT_EQ(tree[tree[tree[tree.Root()].firstChild].firstChild].text, "a&b");
}

} // namespace
