// Reading batch files and checking plans against the discovered devices.
#include "tools/cli/batch.h"
#include "tools/cli/exit_codes.h"

#include <gtest/gtest.h>

namespace {

std::vector<DEVICE_RECORD_T> Devices()
{
    std::vector<DEVICE_RECORD_T> devices;
    for (int n = 1; n <= 6; ++n)
        devices.push_back(
            {"198.18.1." + std::to_string(n), "025E0000010" + std::to_string(n), "", "", "", "", "iv", "veth0"});
    return devices;
}

// Parses and checks the text against Devices(), then renders each problem as "line: column: text",
// leaving out the column part when the problem has none, such as a wrong field count.
std::vector<std::string> ProblemsOf(const std::string& text)
{
    BATCH_PLAN_T plan = ParseBatchText(text, "plan.csv");
    CheckBatchPlan(plan, Devices());
    std::vector<std::string> problems;
    for (const BATCH_PROBLEM_T& problem : plan.problems)
        problems.push_back(std::to_string(problem.nLine) + ": "
            + (problem.strColumn.empty() ? "" : problem.strColumn + ": ") + problem.strText);
    return problems;
}

// The message of the CliError the text is refused with, or "" when it is accepted.
std::string RefusalOf(const std::string& text)
{
    // Files refused as a whole make ParseBatchText throw a CliError, and each such refusal must
    // carry the usage exit code.
    try {
        ParseBatchText(text, "plan.csv");
    } catch (const CliError& error) {
        EXPECT_EQ(error.ExitCode(), kExitUsage) << text;
        return error.what();
    }
    return {};
}

} // namespace

TEST(BatchFile, QuotingLineEndsCommentsAndColumnOrder)
{
    // A byte order mark, a comment line, a header in mixed case and any column order, CRLF line
    // ends, a blank line, and a quoted field holding doubled quotes and a newline.
    const BATCH_PLAN_T plan
        = ParseBatchText("\xEF\xBB\xBF# devices of the second floor\r\n"
                         "dns1,Mask,GATEWAY,ip,mac\r\n"
                         "\r\n"
                         "198.18.0.53,255.255.255.0,198.18.2.254,\" 198.18.2.1\",02-5e-00-00-01-01\r\n"
                         "\"a \"\"quoted\"\"\nvalue\",,,DHCP,025E00000102\n",
            "plan.csv");
    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[0].nLine, 4);
    // The dashes are dropped and the lowercase hex digits are written in uppercase.
    EXPECT_EQ(plan.rows[0].mac, "025E00000101");
    EXPECT_EQ(plan.rows[0].change.ip, " 198.18.2.1"); // quoted blanks are the value's own
    EXPECT_EQ(plan.rows[0].change.gateway, "198.18.2.254");
    EXPECT_EQ(plan.rows[0].change.dns1, "198.18.0.53");
    EXPECT_EQ(plan.rows[0].change.dns2, std::nullopt); // no such column: the device keeps its own
    EXPECT_EQ(plan.rows[1].nLine, 5);
    // "DHCP" in the IP column marks the row as a DHCP change.
    EXPECT_TRUE(plan.rows[1].change.bDhcp);
    EXPECT_TRUE(plan.problems.empty());
}

TEST(BatchFile, ByteOrderMarkBeforeTheMacColumn)
{
    // The byte order mark must not stick to the first header name, or the header would have no MAC
    // column.
    const BATCH_PLAN_T plan = ParseBatchText("\xEF\xBB\xBFMAC,IP\r\n025E00000101,198.18.1.9\r\n", "plan.csv");
    ASSERT_EQ(plan.rows.size(), 1u);
    EXPECT_EQ(plan.rows[0].mac, "025E00000101");
    EXPECT_EQ(plan.rows[0].change.gateway, std::nullopt);
}

TEST(BatchFile, RefusedFilesNameLineAndColumnWithoutControlBytes)
{
    // The cases are: an empty file, no MAC column, an unknown column, a column repeated in another
    // case, an escape byte in a column name, an unclosed quote reported at the line where it
    // opens, and NUL bytes or invalid UTF-8 in the body. The length 23 is given explicitly because
    // the literal holds a \0 that would otherwise end it.
    const std::pair<std::string, std::string> cases[] = {
        {"", "plan.csv holds no header line"},
        {"IP,Gateway\n", "plan.csv: the header line has no MAC column."},
        {"MAC,Room\n", "plan.csv:1: column 2: unknown column \"Room\""},
        {"MAC,IP,ip\n", "plan.csv:1: column 3: column ip given twice."},
        {"MAC,\x1b[31mIP\n", "plan.csv:1: column 2: unknown column \"\\x1b[31mIP\""},
        {"MAC,IP\n025E00000101,198.18.1.9\n025E00000102,\"198.18.1.10\n025E00000103,198.18.1.11\n",
            "plan.csv:3: column 2: the quote opened here is never closed."},
        {std::string("MAC,IP\n025E00000101,\0\x01\x02", 23), "plan.csv is not a text file"},
        {"MAC,IP\n\xff\xfe\x80\n", "plan.csv is not a text file"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string refusal = RefusalOf(text);
        EXPECT_NE(refusal.find(expected), std::string::npos) << refusal;
        // No refusal message may carry a raw escape byte; it must appear as the text \x1b.
        EXPECT_EQ(refusal.find('\x1b'), std::string::npos) << refusal;
    }
}

TEST(BatchPlan, EachKindOfProblemOnItsLine)
{
    const std::vector<std::string> problems
        = ProblemsOf("MAC,IP,Gateway,Mask,DNS1\n"
                     "025E00000101,198.18.9.1,198.18.9.254,255.255.255.0,198.18.0.53\n"       // 2 fine
                     "025E00000199,198.18.9.2,198.18.9.254,255.255.255.0,198.18.0.53\n"       // 3 not discovered
                     "025E0000010,198.18.9.3,198.18.9.254,255.255.255.0,198.18.0.53\n"        // 4 not a MAC
                     "025E00000102,198.18.9.4,198.18.9.254,255.255.255.0,\n"                  // 5 no primary DNS
                     "025E00000103,198.18.9.5,198.18.9.254,255.255.0.255,198.18.0.53\n"       // 6 holes in the mask
                     "025e00000101,dhcp,,,\n"                                                 // 7 listed twice
                     "025E00000104,198.18.9.01,198.18.9.254,255.255.255.0,198.18.0.53\n"      // 8 IP of line 2
                     "025E00000105,198.18.1.2,198.18.1.254,255.255.255.0,198.18.0.53\n"       // 9 IP of another device
                     "025E00000106,198.18.9.6,198.18.8.254,255.255.255.0,198.18.0.53,x\n"     // 10 fields, gateway
                     "02::5E:00:00:01:06,198.18.9.7,198.18.9.254,255.255.255.0,198.18.0.53\n" // 11 not a MAC
                     "\"025E\x1b[2J\",198.18.9.8,198.18.9.254,255.255.255.0,198.18.0.53\n"    // 12 escaped
                     "025E00000106,198.18.9.255,198.18.9.254,255.255.255.0,198.18.0.53\n");   // 13 broadcast
    const std::vector<std::string> expected = {
        "3: MAC: unknown MAC 025E00000199: the device did not answer the Discover.",
        "4: MAC: \"025E0000010\" is not a MAC address.",
        "5: DNS1: Invalid Primary DNS.",
        "6: Mask: Subnet mask 255.255.0.255 is not a run of ones followed by zeros.",
        "7: MAC: device 025E00000101 is also listed on line 2.",
        "8: IP: IP 198.18.9.01 is also given on line 2.",
        "9: IP: IP 198.18.1.2 is already used by device 025E00000102.",
        "10: expected 5 fields, found 6.",
        "10: Gateway: Gateway 198.18.8.254 is outside the subnet of 198.18.9.6/255.255.255.0.",
        "11: MAC: \"02::5E:00:00:01:06\" is not a MAC address.",
        "12: MAC: \"025E\\x1b[2J\" is not a MAC address.",
        "13: MAC: device 025E00000106 is also listed on line 10.",
        "13: IP: IP Address 198.18.9.255 is a broadcast address of its subnet.",
    };
    EXPECT_EQ(problems, expected);
}

TEST(BatchPlan, KeepingItsOwnAddressIsNoConflict)
{
    EXPECT_TRUE(ProblemsOf("MAC,IP,Gateway,Mask,DNS1\n025E00000101,198.18.1.1,198.18.1.254,255.255.255.0,198.18.0.53\n")
                    .empty());
}

TEST(BatchPlan, ColumnsLeftOutAreNotChecked)
{
    EXPECT_TRUE(ProblemsOf("MAC,DNS1\n025E00000101,198.18.0.53\n025E00000102,198.18.0.54\n").empty());
    EXPECT_TRUE(ProblemsOf("MAC,IP,Gateway,Mask\n025E00000101,198.18.9.1,198.18.9.254,255.255.255.0\n").empty());
}
