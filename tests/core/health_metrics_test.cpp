// The Prometheus textfile: label escaping, the series of one tracked state, and promtool's
// verdict on a file full of hostile device texts.
#include "core/health_metrics.h"

#include "health_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The expected text prints this point as 1800000000 and the second round, five seconds later, as
// 1800000005, so last-seen times come out as whole seconds counted from the clock's zero point.
const HealthClock::time_point kStart = HealthClock::time_point{} + std::chrono::seconds(1'800'000'000);

using health_test::Seen;

// Only backslash, double quote and newline are escaped, while tab and carriage return pass through
// unchanged; bytes that are not valid UTF-8 become U+FFFD, one per byte in these cases, so the cut
// two-byte sequence turns into two replacement characters.
TEST(HealthMetricsTest, LabelValuesAreEscapedAndMadeUtf8)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    const std::vector<Case> cases = {
        {"SIM-A 1.0", "SIM-A 1.0"},
        {R"(back\slash)", R"(back\\slash)"},
        {R"(say "hi")", R"(say \"hi\")"},
        {"two\nlines", R"(two\nlines)"},
        {"\\\"\n", R"(\\\"\n)"},
        {"tab\tand carriage\rreturn", "tab\tand carriage\rreturn"},
        {"Zimmer \xc3\xa4", "Zimmer \xc3\xa4"},
        {"bad \xff byte", "bad \xef\xbf\xbd byte"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
        {"", ""},
    };
    // The streamed raw text names the failing case, since several expectations look alike once
    // escaped.
    for (const Case& c : cases)
        EXPECT_EQ(EscapeLabelValue(c.text), c.escaped) << c.text;
}

TEST(HealthMetricsTest, SeriesOfOneState)
{
    // Constructed with 1; with that value, 104 missing the second round is expected as silent (up
    // 0) while keeping its first-round last-seen time.
    CDeviceHealth health(1);
    health.Round({Seen("025E00000101", "198.18.1.50", "1.0"), Seen("025E00000102", "198.18.1.50", "1.0"),
                     Seen("025E00000103", "10.0.0.7", "2.0"), Seen("025E00000104", "198.18.1.4", "1.0")},
        kStart);
    health.Round({Seen("025E00000101", "198.18.1.50", "1.0"), Seen("025E00000102", "198.18.1.50", "1.0"),
                     Seen("025E00000103", "10.0.0.7", "2.0")},
        kStart + std::chrono::seconds(5));
    const std::string expected
        = R"(# HELP lanseeker_device_up Whether the device answered within the rounds after which it counts as silent (1) or not (0).
# TYPE lanseeker_device_up gauge
lanseeker_device_up{mac="025E00000101",ip="198.18.1.50",model="SIM-A",room="101",firmware="1.0",interface="veth0"} 1
lanseeker_device_up{mac="025E00000102",ip="198.18.1.50",model="SIM-A",room="101",firmware="1.0",interface="veth0"} 1
lanseeker_device_up{mac="025E00000103",ip="10.0.0.7",model="SIM-A",room="101",firmware="2.0",interface="veth0"} 1
lanseeker_device_up{mac="025E00000104",ip="198.18.1.4",model="SIM-A",room="101",firmware="1.0",interface="veth0"} 0
# HELP lanseeker_device_last_seen_timestamp_seconds When the device last answered a Discover, in seconds since the Unix epoch.
# TYPE lanseeker_device_last_seen_timestamp_seconds gauge
lanseeker_device_last_seen_timestamp_seconds{mac="025E00000101"} 1800000005
lanseeker_device_last_seen_timestamp_seconds{mac="025E00000102"} 1800000005
lanseeker_device_last_seen_timestamp_seconds{mac="025E00000103"} 1800000005
lanseeker_device_last_seen_timestamp_seconds{mac="025E00000104"} 1800000000
# HELP lanseeker_ip_conflict Number of online devices answering from one IP address, where two or more do.
# TYPE lanseeker_ip_conflict gauge
lanseeker_ip_conflict{ip="198.18.1.50"} 2
# HELP lanseeker_subnet_mismatch Online devices whose address lies outside the subnet of the adapter that heard them.
# TYPE lanseeker_subnet_mismatch gauge
lanseeker_subnet_mismatch{mac="025E00000103",ip="10.0.0.7",interface="veth0"} 1
# HELP lanseeker_firmware_drift Online devices whose firmware differs from the one most online devices of their model run.
# TYPE lanseeker_firmware_drift gauge
lanseeker_firmware_drift{mac="025E00000103",model="SIM-A",firmware="2.0",common_firmware="1.0"} 1
# HELP lanseeker_devices Tracked devices by state.
# TYPE lanseeker_devices gauge
lanseeker_devices{state="online"} 3
lanseeker_devices{state="silent"} 1
# HELP lanseeker_discover_rounds_total Discover rounds since the watcher started.
# TYPE lanseeker_discover_rounds_total counter
lanseeker_discover_rounds_total 2
# HELP lanseeker_scrape_errors_total Metrics files the watcher could not write since it started (counted in the next one written).
# TYPE lanseeker_scrape_errors_total counter
lanseeker_scrape_errors_total 4
)";
    // The 4 passed here reappears as lanseeker_scrape_errors_total 4, and the whole text is
    // compared at once, so the order of series and the HELP wording are part of what is checked.
    EXPECT_EQ(FormatHealthMetrics(health, {4}), expected);
}

// promtool's exit status for `text` on its standard input; -1 when promtool is not installed.
int PromtoolCheckMetrics(const std::string& text, std::string& output)
{
    // The shell's command -v exits nonzero when promtool is not on the PATH, and std::system
    // returns that status.
    if (std::system("command -v promtool >/dev/null 2>&1") != 0)
        return -1;
    // mkstemp replaces the six X's in place, so the array must be writable; it then holds the path
    // handed to promtool and removed afterwards.
    char path[] = "/tmp/lanseeker-metrics-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    FILE* file = fdopen(fd, "w");
    std::fwrite(text.data(), 1, text.size(), file);
    // Closing before promtool runs flushes the text, so promtool reads all of it.
    std::fclose(file);
    // Standard error is joined into the pipe so promtool's complaints end up in output as well.
    FILE* check = popen(("promtool check metrics < " + std::string(path) + " 2>&1").c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, check) != nullptr)
        output += buffer;
    const int status = pclose(check);
    std::remove(path);
    // pclose gives a wait status: a normal exit yields promtool's own code, any other end, such as
    // a signal, is reported as 128.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(HealthMetricsTest, PromtoolFindsNoProblemInHostileTexts)
{
    CDeviceHealth health;
    // Hostile label texts in firmware, model, room and IP: quotes, backslashes, newlines, bytes
    // that are not UTF-8, braces, commas, equals signs and text that looks like a HELP line, all
    // of which escaping must keep inside the label value.
    health.Round({Seen("025E00000101", "198.18.1.50", "1.0\"\\\n", "Model \"X\"\n\\", "Room \xff\xfe"),
                     Seen("025E00000102", "198.18.1.50", "\xc3\xa4", "Model \"X\"\n\\", "}{,="),
                     Seen("025E00000103", "198.18.1.\"", "\xc3\xa4", "Model \"X\"\n\\", "# HELP x")},
        kStart);
    std::string output;
    const int status = PromtoolCheckMetrics(FormatHealthMetrics(health, {}), output);
    // -1 also comes back when the temporary file cannot be created, which skips the test in the
    // same way.
    if (status == -1)
        GTEST_SKIP() << "promtool is not installed (scripts/deps test installs the prometheus package)";
    EXPECT_EQ(status, 0) << output;
    // Status 0 alone is not enough: any message promtool prints fails the test too.
    EXPECT_EQ(output, "");
}

} // namespace
