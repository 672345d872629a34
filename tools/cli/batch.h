// Changing the network settings of many devices from one CSV file, checked before anything is sent.
#pragma once

#include "tools/cli/credentials.h"
#include "tools/cli/discovery.h"
#include "tools/cli/settings_plan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct BATCH_ROW_T {
    int nLine = 0;
    std::string strMacText;         // as written in the file
    std::optional<std::string> mac; // 12 upper-case digits when the text is a MAC address
    SETTINGS_CHANGE_T change;       // a column the file leaves out keeps the device's value
};

struct BATCH_PROBLEM_T {
    int nLine = 0;
    std::string strColumn; // the column at fault, "" for the line as a whole
    std::string strText;
};

struct BATCH_PLAN_T {
    std::vector<BATCH_ROW_T> rows;
    std::vector<BATCH_PROBLEM_T> problems;
};

// Reads the file: a header line naming the columns MAC, IP, Gateway, Mask, DNS1, DNS2 (any
// order and letter case; all but MAC may be left out), then one device per line. "dhcp" in the
// IP column switches the device to DHCP. Quoting as in RFC 4180; a leading UTF-8 byte order mark,
// empty lines and lines starting with '#' are skipped. Throws CliError (kExitUsage) for a file
// that cannot be read, is not UTF-8 text, has a quote that is never closed or has no usable
// header; a bad row becomes a problem of the plan.
BATCH_PLAN_T ReadBatchFile(const std::string& path);
// Parses the text of such a file; `name` names it in messages.
BATCH_PLAN_T ParseBatchText(const std::string& text, const std::string& name);

// Adds the problems that need the discovered devices: unknown MAC, invalid values, a device
// listed twice, two rows with the same IP, an IP another discovered device already uses.
void CheckBatchPlan(BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices);

// The plan as a table: line, MAC, current IP, new settings, and the problems of each row.
std::string FormatBatchPlan(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices);
// The same as one JSON object on one line.
std::string FormatBatchPlanJson(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices);

struct BATCH_RUN_OPTIONS_T {
    bool bJson = false;   // one JSON object per device and a summary object instead of text lines
    int nMaxFailures = 3; // refused logins after which the batch stops; 0: no limit
};

struct BATCH_SUMMARY_T {
    std::size_t nChanged = 0;
    std::size_t nAlreadySet = 0;
    std::vector<std::string> failures; // "MAC (IP): message"
    std::size_t nRefusedLogins = 0;
    bool bStoppedForRefusals = false;
};

// Changes the devices one after another, a result for each on standard output and a summary
// naming every failure at the end. The plan must have no problems. A stop signal ends the batch
// before the next request with the summary "N of M devices changed; stopped before MAC." and
// CStopped; a write error on standard output ends it before the next device (CliError).
BATCH_SUMMARY_T RunBatch(const BATCH_PLAN_T& plan, const std::vector<DEVICE_RECORD_T>& devices,
    const CREDENTIALS_T& login, const BATCH_RUN_OPTIONS_T& options);
