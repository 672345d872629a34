// Batch changes; see batch.h.
#include "tools/cli/batch.h"

#include "tools/cli/device_ops.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/progress.h"
#include "tools/cli/text_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

enum Column { kColMac, kColIp, kColGateway, kColMask, kColDns1, kColDns2, kColumnCount };
constexpr const char* kColumnNames[kColumnCount] = {"mac", "ip", "gateway", "mask", "dns1", "dns2"};

struct CsvRecord {
    int nLine = 0;
    std::vector<std::string> fields;
};

std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks; lines end in
// CR LF or LF. A record's line is the line it starts on.
std::vector<CsvRecord> SplitCsv(const std::string& text)
{
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    int line = 1;
    record.nLine = 1;
    const auto endField = [&] {
        record.fields.push_back(fieldWasQuoted ? field : Trim(field));
        field.clear();
        fieldWasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        const bool blank = record.fields.size() == 1 && record.fields[0].empty();
        const bool comment = !record.fields.empty() && !record.fields[0].empty() && record.fields[0][0] == '#';
        if (!blank && !comment)
            records.push_back(record);
        record = CsvRecord{};
        record.nLine = line;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && Trim(field).empty()) {
            field.clear();
            quoted = fieldWasQuoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            ++line;
            endRecord();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !record.fields.empty())
        endRecord();
    return records;
}

std::string Field(const CsvRecord& record, const int (&columns)[kColumnCount], Column column)
{
    const int index = columns[column];
    return index >= 0 && static_cast<std::size_t>(index) < record.fields.size()
        ? record.fields[static_cast<std::size_t>(index)]
        : std::string();
}

const DEVICE_RECORD_T* Discovered(const std::vector<DEVICE_RECORD_T>& devices, const BATCH_ROW_T& row)
{
    return row.mac ? FindDevice(devices, *row.mac) : nullptr;
}

} // namespace

BATCH_PLAN_T ParseBatchText(const std::string& text, const std::string& name)
{
    const std::vector<CsvRecord> records = SplitCsv(text);
    if (records.empty())
        throw CliError(kExitUsage, name + " holds no header line (MAC,IP,Gateway,Mask,DNS1,DNS2).");
    int columns[kColumnCount];
    std::fill(std::begin(columns), std::end(columns), -1);
    const CsvRecord& header = records.front();
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string heading = Lower(header.fields[i]);
        const auto known = std::find(std::begin(kColumnNames), std::end(kColumnNames), heading);
        if (known == std::end(kColumnNames))
            throw CliError(kExitUsage,
                name + ":" + std::to_string(header.nLine) + ": unknown column \"" + header.fields[i]
                    + "\" (use MAC, IP, Gateway, Mask, DNS1, DNS2).");
        int& column = columns[known - std::begin(kColumnNames)];
        if (column >= 0)
            throw CliError(kExitUsage,
                name + ":" + std::to_string(header.nLine) + ": column " + header.fields[i] + " given twice.");
        column = static_cast<int>(i);
    }
    if (columns[kColMac] < 0)
        throw CliError(kExitUsage, name + ": the header line has no MAC column.");

    BATCH_PLAN_T plan;
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        BATCH_ROW_T row;
        row.nLine = record->nLine;
        row.strMacText = Field(*record, columns, kColMac);
        row.mac = NormalizeMacText(row.strMacText);
        const std::string ip = Field(*record, columns, kColIp);
        row.change.bDhcp = Lower(ip) == "dhcp";
        if (!row.change.bDhcp) {
            row.change.strIp = ip;
            row.change.strGateway = Field(*record, columns, kColGateway);
            row.change.strMask = Field(*record, columns, kColMask);
            row.change.strDns1 = Field(*record, columns, kColDns1);
            row.change.strDns2 = Field(*record, columns, kColDns2);
        }
        if (record->fields.size() != header.fields.size())
            plan.problems.push_back({row.nLine,
                "expected " + std::to_string(header.fields.size()) + " fields, found "
                    + std::to_string(record->fields.size()) + "."});
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

BATCH_PLAN_T ReadBatchFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CliError(kExitUsage, "cannot read " + path + ".");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseBatchText(text.str(), path);
}

void CheckBatchPlan(BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices)
{
    std::map<std::string, int> lineOfMac;
    std::map<std::string, int> lineOfIp;
    for (const BATCH_ROW_T& row : plan.rows) {
        const auto problem = [&](const std::string& text) { plan.problems.push_back({row.nLine, text}); };
        if (!row.mac) {
            problem("\"" + row.strMacText + "\" is not a MAC address.");
            continue;
        }
        const DEVICE_RECORD_T* device = Discovered(devices, row);
        if (!device)
            problem("unknown MAC " + *row.mac + ": the device did not answer the Discover.");
        if (const auto [first, inserted] = lineOfMac.try_emplace(*row.mac, row.nLine); !inserted)
            problem("device " + *row.mac + " is also listed on line " + std::to_string(first->second) + ".");
        if (const auto invalid = CheckChangeValues(row.change)) {
            problem(*invalid);
            continue;
        }
        if (row.change.bDhcp)
            continue;
        // Compared as written after the check; leading zeros are rare enough in a plan.
        if (const auto [first, inserted] = lineOfIp.try_emplace(row.change.strIp, row.nLine); !inserted)
            problem("IP " + row.change.strIp + " is also given on line " + std::to_string(first->second) + ".");
        if (const DEVICE_RECORD_T* other = DeviceUsingIp(devices, row.change.strIp, device ? device->strMac : *row.mac))
            problem("IP " + row.change.strIp + " is already used by device " + other->strMac + ".");
    }
    std::stable_sort(plan.problems.begin(), plan.problems.end(),
        [](const BATCH_PROBLEM_T& a, const BATCH_PROBLEM_T& b) { return a.nLine < b.nLine; });
}

std::string FormatBatchPlan(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices)
{
    std::vector<TextRow> rows;
    for (const BATCH_ROW_T& row : plan.rows) {
        const DEVICE_RECORD_T* device = Discovered(devices, row);
        std::string problems;
        for (const BATCH_PROBLEM_T& problem : plan.problems) {
            if (problem.nLine == row.nLine)
                problems += (problems.empty() ? "" : " ") + problem.strText;
        }
        rows.push_back({std::to_string(row.nLine), row.mac ? *row.mac : row.strMacText, device ? device->strIp : "-",
            DescribeChange(row.change), problems.empty() ? "ok" : problems});
    }
    std::string text = FormatTextTable({"Line", "MAC", "Current IP", "New settings", "Check"}, rows);
    text += std::to_string(plan.rows.size()) + " devices, " + std::to_string(plan.problems.size()) + " problems.\n";
    return text;
}

std::size_t RunBatch(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices, const CREDENTIALS_T& login)
{
    std::vector<std::string> failures;
    const std::size_t total = plan.rows.size();
    std::size_t done = 0;
    for (const BATCH_ROW_T& row : plan.rows) {
        const DEVICE_RECORD_T& device = *Discovered(devices, row);
        ShowProgress(
            "changing " + std::to_string(done + 1) + "/" + std::to_string(total) + " " + device.strMac + " ...");
        const DEVICE_TARGET_T target = TargetOf(device);
        OPERATION_RESULT_T result;
        if (const auto reported = FetchSettings(target))
            result = ChangeSettings(target, *reported, row.change, login);
        else
            result = {false, kReportFailedText};
        ++done;
        ClearProgress();
        std::printf("[%zu/%zu] %s %s -> %s: %s\n", done, total, device.strMac.c_str(), device.strIp.c_str(),
            DescribeChange(row.change).c_str(), result.strMessage.c_str());
        std::fflush(stdout);
        if (!result.bSucceeded)
            failures.push_back(device.strMac + " (" + device.strIp + "): " + result.strMessage);
    }
    std::printf("%zu of %zu devices changed", total - failures.size(), total);
    for (std::size_t i = 0; i < failures.size(); ++i)
        std::printf("%s%s", i == 0 ? "; failed: " : "; ", failures[i].c_str());
    std::printf(".\n");
    std::fflush(stdout);
    return failures.size();
}
