// How discovered devices and a device's settings are printed: table, JSON or the export's CSV;
// or the discovered devices written to a file as the export's workbook.
#pragma once

#include "tools/cli/discovery.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// Xlsx is binary and goes only to a file (--output); the others are text on standard output.
enum class OutputFormat { Table, Json, Csv, Xlsx };

nlohmann::ordered_json DeviceToJson(const DEVICE_RECORD_T& device);
std::string FormatDevices(const std::vector<DEVICE_RECORD_T>& devices, OutputFormat format);

// Why this format and output file (empty: none given) do not go together, if they do not: a
// workbook needs a file, and only a workbook is written to one.
std::optional<std::string> CheckOutputFile(OutputFormat format, const std::string& outputPath);
// Writes the devices as the window's workbook export; throws CliError (kExitFailed) naming the
// file and the reason when it cannot.
void WriteDevicesWorkbook(const std::vector<DEVICE_RECORD_T>& devices, const std::string& path);

// The eight items of a device-information report as the panel reads them.
struct DEVICE_SETTINGS_T {
    std::string strLanType; // "0" DHCP, "2" static
    std::string strIp;
    std::string strGateway;
    std::string strMask;
    std::string strDns1;
    std::string strDns2;
    std::string strUser;
    std::string strPassword;
};

// Each item's text after its first '=' (the whole text when it has none), in slot order.
DEVICE_SETTINGS_T SettingsFromReport(const REPORT_CONFIG_MSG_T& report);
// The password is shown only when asked for; otherwise it is replaced by asterisks.
std::string FormatSettings(
    const DEVICE_RECORD_T& device, const DEVICE_SETTINGS_T& settings, OutputFormat format, bool showPassword);
