// Batch changes; see batch.h.
#include "tools/cli/batch.h"

#include "base/wide_text.h"
#include "tools/cli/device_ops.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/progress.h"
#include "tools/cli/standard_output.h"
#include "tools/cli/stop_signal.h"
#include "tools/cli/text_table.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {

// Indexes both name tables below and the per-file map from column to field position; kColumnCount
// sizes all three.
enum Column { kColMac, kColIp, kColGateway, kColMask, kColDns1, kColDns2, kColumnCount };
// Lower-case names compared with the lower-cased header fields; the titles below name a column in
// problem messages.
constexpr const char* kColumnNames[kColumnCount] = {"mac", "ip", "gateway", "mask", "dns1", "dns2"};
constexpr const char* kColumnTitles[kColumnCount] = {"MAC", "IP", "Gateway", "Mask", "DNS1", "DNS2"};
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// nLine is the line a record starts on, even when a quoted field runs over several lines.
struct CsvRecord {
    int nLine = 0;
    std::vector<std::string> fields;
};

// Casting through unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Strips spaces and tabs only; text that is all blank gives an empty string.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first through the last non-blank character: for "  ab " first is 2,
    // last is 3, and the length is 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Formats the "name:line: " prefix used by parse errors.
std::string At(const std::string& name, int line)
{
    return name + ":" + std::to_string(line) + ": ";
}

// A spreadsheet saves text; a file with a zero byte or bytes that are not UTF-8 was not meant.
void RequireText(const std::string& text, const std::string& name)
{
    // The UTF-16 result is discarded; the conversion only serves as a UTF-8 validity check.
    std::u16string ignored;
    if (text.find('\0') != std::string::npos || !Utf8ToUtf16(text, ignored))
        throw CliError(kExitUsage, name + " is not a text file (CSV in UTF-8 is expected).");
}

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks; lines end in
// CR LF or LF. A record's line is the line it starts on.
std::vector<CsvRecord> SplitCsv(const std::string& text, const std::string& name)
{
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;
    // A quoted field keeps its inner spaces, so it is not trimmed when it ends.
    bool fieldWasQuoted = false;
    int line = 1;
    // quoteLine remembers where the open quote was, so an unclosed quote can be reported at its
    // start.
    int quoteLine = 0;
    record.nLine = 1;
    const auto endField = [&] {
        record.fields.push_back(fieldWasQuoted ? field : Trim(field));
        field.clear();
        fieldWasQuoted = false;
    };
    // A record that is one empty field is a blank line, and one whose first field starts with '#'
    // is a comment; neither is kept. The next record starts on the current line, so callers must
    // advance line before calling this.
    const auto endRecord = [&] {
        endField();
        const bool blank = record.fields.size() == 1 && record.fields[0].empty();
        const bool comment = !record.fields.empty() && !record.fields[0].empty() && record.fields[0][0] == '#';
        if (!blank && !comment)
            records.push_back(std::move(record));
        record = CsvRecord{};
        record.nLine = line;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote character, and i skips
            // the second one.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // A line break inside quotes is kept in the field and counted, so later records
                // still get the right line numbers.
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks came before it in the field,
        // and those blanks are dropped; a quote in the middle of unquoted text, as in ab"c, stays
        // literal.
        if (c == '"' && field.find_first_not_of(" \t") == std::string::npos) {
            field.clear();
            quoted = fieldWasQuoted = true;
            quoteLine = line;
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            // The line count goes up before endRecord so that the next record starts on the
            // following line.
            ++line;
            endRecord();
        } else if (c != '\r') {
            field += c;
        }
    }
    // The column reported is the one being read when the text ran out: the fields already ended
    // plus one.
    if (quoted)
        throw CliError(kExitUsage,
            At(name, quoteLine) + "column " + std::to_string(record.fields.size() + 1)
                + ": the quote opened here is never closed.");
    // Ends a last record that has no line break after it; when the text ends in a line break, the
    // record is already empty and nothing is added.
    if (!field.empty() || !record.fields.empty())
        endRecord();
    return records;
}

// Returns nullopt when the header has no such column, and an empty string when the row has fewer
// fields than the column's position.
std::optional<std::string> Field(const CsvRecord& record, const int (&columns)[kColumnCount], Column column)
{
    const int index = columns[column];
    if (index < 0)
        return std::nullopt; // the column is left out: the device keeps its value
    return static_cast<std::size_t>(index) < record.fields.size() ? record.fields[static_cast<std::size_t>(index)]
                                                                  : std::string();
}

// The discovered devices by MAC and by IP value, so a plan of any length is checked in one pass.
class CDeviceIndex final {
public:
    // Keys are upper-cased MACs; with duplicate MACs, emplace keeps the first device. Devices
    // whose IP does not parse are left out of the IP index. The index stores pointers into
    // devices, so that vector must outlive it unchanged.
    explicit CDeviceIndex(const std::vector<DEVICE_RECORD_T>& devices)
    {
        m_byMac.reserve(devices.size());
        m_byIp.reserve(devices.size());
        for (const DEVICE_RECORD_T& device : devices) {
            m_byMac.emplace(Upper(device.strMac), &device);
            if (const auto ip = Ipv4Value(device.strIp))
                m_byIp.emplace(*ip, &device);
        }
    }
    const DEVICE_RECORD_T* Find(const BATCH_ROW_T& row) const
    {
        // A row whose MAC text did not normalize never matches a device.
        if (!row.mac)
            return nullptr;
        const auto found = m_byMac.find(*row.mac);
        return found == m_byMac.end() ? nullptr : found->second;
    }
    // Returns a device holding ip whose MAC differs from ownMac, so a device keeping its own
    // current address is not a conflict.
    const DEVICE_RECORD_T* UsingIp(std::uint32_t ip, const std::string& ownMac) const
    {
        const auto [first, last] = m_byIp.equal_range(ip);
        for (auto it = first; it != last; ++it) {
            if (Upper(it->second->strMac) != ownMac)
                return it->second;
        }
        return nullptr;
    }

private:
    std::unordered_map<std::string, const DEVICE_RECORD_T*> m_byMac;
    std::unordered_multimap<std::uint32_t, const DEVICE_RECORD_T*> m_byIp;
};

// The column a value check names: the field of the panel's check, else the one the relation is about.
std::string ColumnOfProblem(const std::string& text)
{
    // Checked in order as starts-with tests: the "Invalid ..." texts name a field, and the bare
    // "Subnet mask", "Gateway" and "IP Address" prefixes catch texts about a relation between
    // values.
    static const std::pair<const char*, Column> kPrefixes[] = {{"Invalid IP", kColIp}, {"Invalid Gateway", kColGateway},
        {"Invalid Subnet", kColMask}, {"Invalid Primary", kColDns1}, {"Invalid Secondary", kColDns2},
        {"Subnet mask", kColMask}, {"Gateway", kColGateway}, {"IP Address", kColIp}};
    for (const auto& [prefix, column] : kPrefixes) {
        if (text.rfind(prefix, 0) == 0)
            return kColumnTitles[column];
    }
    // No known prefix: the problem is about the line as a whole.
    return {};
}

std::string ProblemText(const BATCH_PROBLEM_T& problem)
{
    return problem.strColumn.empty() ? problem.strText : problem.strColumn + ": " + problem.strText;
}

// Each row's problems joined, in row order; the problems are sorted by line.
std::vector<std::string> ProblemsByRow(const BATCH_PLAN_T& plan)
{
    std::vector<std::string> texts(plan.rows.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        while (next < plan.problems.size() && plan.problems[next].nLine < plan.rows[i].nLine)
            ++next;
        for (; next < plan.problems.size() && plan.problems[next].nLine == plan.rows[i].nLine; ++next)
            texts[i] += (texts[i].empty() ? "" : " ") + ProblemText(plan.problems[next]);
    }
    return texts;
}

// Plural(1, "was", "were") gives "1 was"; any other count takes the plural word.
std::string Plural(std::size_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

nlohmann::ordered_json OptionalText(const std::optional<std::string>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

std::string JsonLine(const nlohmann::ordered_json& object)
{
    // Compact output; the replace handler turns invalid UTF-8 into U+FFFD instead of throwing.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace

BATCH_PLAN_T ParseBatchText(const std::string& original, const std::string& name)
{
    const std::string_view bom = kUtf8Bom;
    // The byte order mark is removed only at the very start of the text.
    const std::string text = original.compare(0, bom.size(), bom) == 0 ? original.substr(bom.size()) : original;
    RequireText(text, name);
    const std::vector<CsvRecord> records = SplitCsv(text, name);
    // A file that holds only blank and comment lines also has no header.
    if (records.empty())
        throw CliError(kExitUsage, name + " holds no header line (MAC,IP,Gateway,Mask,DNS1,DNS2).");
    // Maps each Column to its position in the header, or -1 when the column is absent.
    int columns[kColumnCount];
    std::fill(std::begin(columns), std::end(columns), -1);
    const CsvRecord& header = records.front();
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        // Lower-casing lets "Mac", "MAC" and "mac" all name the same column.
        const std::string heading = Lower(header.fields[i]);
        const std::string where = At(name, header.nLine) + "column " + std::to_string(i + 1) + ": ";
        const auto known = std::find(std::begin(kColumnNames), std::end(kColumnNames), heading);
        if (known == std::end(kColumnNames))
            throw CliError(kExitUsage,
                where + "unknown column \"" + EscapeControls(header.fields[i])
                    + "\" (use MAC, IP, Gateway, Mask, DNS1, DNS2).");
        // The offset into kColumnNames is the Column value itself.
        int& column = columns[known - std::begin(kColumnNames)];
        if (column >= 0)
            throw CliError(kExitUsage, where + "column " + EscapeControls(header.fields[i]) + " given twice.");
        column = static_cast<int>(i);
    }
    if (columns[kColMac] < 0)
        throw CliError(kExitUsage, name + ": the header line has no MAC column.");

    BATCH_PLAN_T plan;
    // records holds at least the header here, so subtracting one cannot wrap.
    plan.rows.reserve(records.size() - 1);
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        BATCH_ROW_T row;
        row.nLine = record->nLine;
        // The MAC column always exists at this point, but a short row yields "" and fails to
        // normalize.
        row.strMacText = Field(*record, columns, kColMac).value_or("");
        row.mac = NormalizeMacText(row.strMacText);
        const std::optional<std::string> ip = Field(*record, columns, kColIp);
        // "dhcp" in any letter case switches the row to DHCP and leaves every other setting unset.
        row.change.bDhcp = ip && Lower(*ip) == "dhcp";
        if (!row.change.bDhcp) {
            row.change.ip = ip;
            row.change.gateway = Field(*record, columns, kColGateway);
            row.change.mask = Field(*record, columns, kColMask);
            row.change.dns1 = Field(*record, columns, kColDns1);
            row.change.dns2 = Field(*record, columns, kColDns2);
        }
        // A wrong field count becomes a problem for the whole line, but the row is still kept, and
        // its missing fields read as empty.
        if (record->fields.size() != header.fields.size())
            plan.problems.push_back({row.nLine, "",
                "expected " + std::to_string(header.fields.size()) + " fields, found "
                    + std::to_string(record->fields.size()) + "."});
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

BATCH_PLAN_T ReadBatchFile(const std::string& path)
{
    // Binary mode passes CR bytes through for SplitCsv to drop; bad() after the copy catches read
    // errors that opening could not.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CliError(kExitUsage, "cannot read " + path + ".");
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        throw CliError(kExitUsage, "cannot read " + path + ".");
    return ParseBatchText(text.str(), path);
}

void CheckBatchPlan(BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices)
{
    const CDeviceIndex index(devices);
    std::unordered_map<std::string, int> lineOfMac;
    std::unordered_map<std::uint32_t, int> lineOfIp;
    lineOfMac.reserve(plan.rows.size());
    lineOfIp.reserve(plan.rows.size());
    for (const BATCH_ROW_T& row : plan.rows) {
        // Records a problem against the current row's line, naming the column at fault.
        const auto problem = [&](const std::string& column, const std::string& text) {
            plan.problems.push_back({row.nLine, column, text});
        };
        // Without a valid MAC none of the other checks can be tied to a device, so the row is
        // skipped.
        if (!row.mac) {
            problem("MAC", "\"" + EscapeControls(row.strMacText) + "\" is not a MAC address.");
            continue;
        }
        const DEVICE_RECORD_T* device = index.Find(row);
        // An unknown MAC is reported, but the duplicate and value checks still run, so one pass
        // reports every problem.
        if (!device)
            problem("MAC", "unknown MAC " + *row.mac + ": the device did not answer the Discover.");
        if (const auto [first, inserted] = lineOfMac.try_emplace(*row.mac, row.nLine); !inserted)
            problem("MAC", "device " + *row.mac + " is also listed on line " + std::to_string(first->second) + ".");
        // The column is taken from the text of the first invalid value; the address checks after
        // this are skipped for that row.
        if (const auto invalid = CheckChangeValues(row.change)) {
            problem(ColumnOfProblem(*invalid), EscapeControls(*invalid));
            continue;
        }
        // A DHCP row, or one without an IP column, asks for no fixed address that could collide.
        if (row.change.bDhcp || !row.change.ip)
            continue;
        const std::uint32_t ip = Ipv4Value(*row.change.ip).value_or(0);
        // Compared as numbers: 198.18.21.011 and 198.18.21.11 are one address.
        if (const auto [first, inserted] = lineOfIp.try_emplace(ip, row.nLine); !inserted)
            problem("IP", "IP " + *row.change.ip + " is also given on line " + std::to_string(first->second) + ".");
        // The row's own device is excluded, so keeping the address it already has is allowed.
        if (const DEVICE_RECORD_T* other = index.UsingIp(ip, *row.mac))
            problem("IP", "IP " + *row.change.ip + " is already used by device " + other->strMac + ".");
    }
    // The stable sort keeps each line's problems in the order they were found, such as a
    // parse-time field count before the MAC checks, and ProblemsByRow depends on this order.
    std::stable_sort(plan.problems.begin(), plan.problems.end(),
        [](const BATCH_PROBLEM_T& a, const BATCH_PROBLEM_T& b) { return a.nLine < b.nLine; });
}

std::string FormatBatchPlan(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices)
{
    const CDeviceIndex index(devices);
    const std::vector<std::string> problems = ProblemsByRow(plan);
    std::vector<TextRow> rows;
    rows.reserve(plan.rows.size());
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const BATCH_ROW_T& row = plan.rows[i];
        const DEVICE_RECORD_T* device = index.Find(row);
        // An unknown MAC shows "-" as its current IP, and a MAC that did not normalize is shown as
        // written.
        rows.push_back({std::to_string(row.nLine), row.mac ? *row.mac : row.strMacText, device ? device->strIp : "-",
            DescribeChange(row.change), problems[i].empty() ? "ok" : problems[i]});
    }
    std::string text = FormatTextTable({"Line", "MAC", "Current IP", "New settings", "Check"}, rows);
    // The counts are of rows and of all problems, not of rows that have problems.
    text += std::to_string(plan.rows.size()) + " devices, " + std::to_string(plan.problems.size()) + " problems.\n";
    return text;
}

std::string FormatBatchPlanJson(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices)
{
    const CDeviceIndex index(devices);
    const std::vector<std::string> problems = ProblemsByRow(plan);
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const BATCH_ROW_T& row = plan.rows[i];
        const DEVICE_RECORD_T* device = index.Find(row);
        // Settings the file leaves out become JSON null rather than empty strings.
        rows.push_back({{"line", row.nLine}, {"mac", row.mac ? *row.mac : row.strMacText},
            {"current_ip", device ? nlohmann::ordered_json(device->strIp) : nlohmann::ordered_json(nullptr)},
            {"dhcp", row.change.bDhcp}, {"ip", OptionalText(row.change.ip)},
            {"gateway", OptionalText(row.change.gateway)}, {"mask", OptionalText(row.change.mask)},
            {"dns1", OptionalText(row.change.dns1)}, {"dns2", OptionalText(row.change.dns2)},
            {"check", problems[i].empty() ? "ok" : problems[i]}});
    }
    return JsonLine({{"plan", rows}, {"devices", plan.rows.size()}, {"problems", plan.problems.size()}});
}

BATCH_SUMMARY_T RunBatch(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices,
    const CREDENTIALS_T& login, const BATCH_RUN_OPTIONS_T& options)
{
    const CDeviceIndex index(devices);
    BATCH_SUMMARY_T summary;
    const std::size_t total = plan.rows.size();
    // Reads summary when called, so it reflects the devices handled up to that point.
    const auto summaryText = [&](const std::string& ending) {
        std::string text = std::to_string(summary.nChanged) + " of " + std::to_string(total) + " devices changed";
        if (summary.nAlreadySet > 0)
            text += ", " + Plural(summary.nAlreadySet, "was", "were") + " already set";
        for (std::size_t i = 0; i < summary.failures.size(); ++i)
            text += (i == 0 ? "; failed: " : "; ") + summary.failures[i];
        // The whole text is escaped because device messages and MACs go into it unchecked.
        return EscapeControls(text + ending) + ".";
    };
    const auto writeSummary = [&](const std::string& ending, const std::string& stoppedBefore) {
        if (!options.bJson) {
            WriteOut(summaryText(ending) + "\n");
            return;
        }
        nlohmann::ordered_json object = {{"devices", total}, {"changed", summary.nChanged},
            {"already_set", summary.nAlreadySet}, {"failed", summary.failures.size()}};
        // Only the JSON summary names the device the batch stopped before.
        if (!stoppedBefore.empty())
            object["stopped_before"] = stoppedBefore;
        WriteOut(JsonLine({{"summary", object}}));
    };

    std::size_t position = 0;
    for (const BATCH_ROW_T& row : plan.rows) {
        // The plan must have passed CheckBatchPlan without problems, so every row's MAC is among
        // the discovered devices.
        const DEVICE_RECORD_T& device = *index.Find(row);
        ++position;
        // The limit is checked before each device: with nMaxFailures 3, the fourth device is not
        // tried once three logins were refused. A third refusal on the last row ends the loop
        // normally without setting bStoppedForRefusals.
        if (options.nMaxFailures > 0 && summary.nRefusedLogins >= static_cast<std::size_t>(options.nMaxFailures)) {
            summary.bStoppedForRefusals = true;
            writeSummary("; stopped before " + device.strMac + " after "
                    + Plural(summary.nRefusedLogins, "refused login", "refused logins"),
                device.strMac);
            return summary;
        }
        ShowProgress(
            "changing " + std::to_string(position) + "/" + std::to_string(total) + " " + device.strMac + " ...");
        CHANGE_RESULT_T result;
        try {
            result = ChangeDevice(device, row.change, login);
        } catch (const CStopped&) {
            ClearProgress();
            writeSummary("; stopped before " + device.strMac, device.strMac);
            // The count includes the device in progress: stopping at position 4 of 10 reports 7
            // devices not changed.
            throw CStopped(StopSignal(),
                "stopped before device " + device.strMac + "; "
                    + Plural(total - position + 1, "device was", "devices were") + " not changed.");
        }
        ClearProgress();
        switch (result.outcome) {
        case ChangeOutcome::Changed:
            ++summary.nChanged;
            break;
        case ChangeOutcome::AlreadySet:
            ++summary.nAlreadySet;
            break;
        // A refused login counts toward the refusal limit and, through the fallthrough, also as a
        // failure.
        case ChangeOutcome::Refused:
            ++summary.nRefusedLogins;
            [[fallthrough]];
        case ChangeOutcome::Failed:
            summary.failures.push_back(device.strMac + " (" + device.strIp + "): " + result.strMessage);
            break;
        }
        if (options.bJson) {
            // Indexed by the outcome's integer value, so this order must follow the declaration
            // order of ChangeOutcome.
            static constexpr const char* kOutcomeNames[] = {"changed", "already-set", "login-refused", "failed"};
            WriteOut(JsonLine({{"line", row.nLine}, {"mac", device.strMac}, {"ip", device.strIp},
                {"settings", DescribeChange(row.change)}, {"requests", result.requests},
                {"outcome", kOutcomeNames[static_cast<int>(result.outcome)]}, {"message", result.strMessage}}));
        } else {
            WriteOut(EscapeControls("[" + std::to_string(position) + "/" + std::to_string(total) + "] " + device.strMac
                         + " " + device.strIp + " -> " + DescribeChange(row.change) + ": " + result.strMessage)
                + "\n");
        }
    }
    // A normal end writes the summary with no stop text and no stopped_before.
    writeSummary("", "");
    return summary;
}
