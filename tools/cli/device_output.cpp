// Printing devices and settings; see device_output.h.
#include "tools/cli/device_output.h"

#include "base/wide_text.h"
#include "tools/cli/csv_export.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/text_table.h"

#include <stdexcept>

namespace {

// Printed in place of the password unless showPassword is set, in both table and JSON output.
constexpr char kHiddenPassword[] = "********";

// Returns the text after the first '=', or the whole item when there is none: "key=value" gives
// "value", and "a=b=c" gives "b=c".
std::string ItemValue(const char16_t (&item)[96])
{
    const std::u16string_view text = FieldView(item);
    const auto equals = text.find(u'=');
    return Utf16ToUtf8(equals == std::u16string_view::npos ? text : text.substr(equals + 1));
}

// "0" prints "on" and "2" prints "off"; any other value is shown raw, so "1" prints "unknown (1)".
std::string LanTypeText(const std::string& type)
{
    if (type == "0")
        return "on";
    if (type == "2")
        return "off";
    return "unknown (" + type + ")";
}

// Keeps only the five export columns; name, envelope and interface appear only in the table and
// JSON outputs.
std::vector<EXPORT_ROW_T> ExportRows(const std::vector<DEVICE_RECORD_T>& devices)
{
    std::vector<EXPORT_ROW_T> rows;
    for (const DEVICE_RECORD_T& device : devices)
        rows.push_back({device.strIp, device.strMac, device.strModel, device.strRoom, device.strFirmware});
    return rows;
}

} // namespace

// ordered_json keeps insertion order, so the keys come out in exactly this order.
nlohmann::ordered_json DeviceToJson(const DEVICE_RECORD_T& device)
{
    return {
        {"ip", device.strIp},
        {"mac", device.strMac},
        {"model", device.strModel},
        {"room", device.strRoom},
        {"firmware", device.strFirmware},
        {"name", device.strName},
        {"envelope", device.strEnvelope},
        {"interface", device.strInterface},
    };
}

// JSON is indented two spaces, leaves non-ASCII as UTF-8 and ends with a newline; CSV comes from
// the same writer as the window's export.
std::string FormatDevices(const std::vector<DEVICE_RECORD_T>& devices, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Json: {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const DEVICE_RECORD_T& device : devices)
            list.push_back(DeviceToJson(device));
        // Texts from devices are not always valid UTF-8; a bad byte becomes U+FFFD.
        return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    case OutputFormat::Csv:
        return FormatExportCsv(ExportRows(devices));
    case OutputFormat::Xlsx:
        // A workbook has no text form; callers send Xlsx to WriteDevicesWorkbook, and
        // CheckOutputFile makes sure a path was given for it.
        throw std::logic_error("a workbook is written with WriteDevicesWorkbook, not formatted as text");
    case OutputFormat::Table:
        break;
    }
    std::vector<TextRow> rows;
    // Table rows are numbered from 1, the same numbering as the CSV rows.
    int index = 0;
    for (const DEVICE_RECORD_T& device : devices) {
        rows.push_back({std::to_string(++index), device.strIp, device.strMac, device.strModel, device.strRoom,
            device.strFirmware, device.strName, device.strEnvelope, device.strInterface});
    }
    return FormatTextTable({"Index", "IP Address", "Mac Address", "Model", "Room Number", "Firmware Version", "Name",
                               "Envelope", "Interface"},
        rows);
}

// Xlsx requires --output and every other format refuses it; the result is the message to show, or
// nothing when the combination fits.
std::optional<std::string> CheckOutputFile(OutputFormat format, const std::string& outputPath)
{
    if (format == OutputFormat::Xlsx && outputPath.empty())
        return "--format xlsx writes a workbook file: give --output FILE.";
    if (format != OutputFormat::Xlsx && !outputPath.empty())
        return "--output is for --format xlsx; the other formats go to standard output.";
    return std::nullopt;
}

void WriteDevicesWorkbook(const std::vector<DEVICE_RECORD_T>& devices, const std::string& path)
{
    std::string error;
    if (!WriteExportWorkbook(path, ExportRows(devices), error)) {
        // Drops the writer's closing period so the message does not end in "..": an error text
        // "Disk full." becomes "cannot write out.xlsx: Disk full.".
        if (!error.empty() && error.back() == '.')
            error.pop_back();
        throw CliError(kExitFailed, "cannot write " + path + ": " + error + ".");
    }
}

// Aggregate initialisation by position: item i fills the struct's i-th member, so the report's
// item order and the member order must match.
DEVICE_SETTINGS_T SettingsFromReport(const REPORT_CONFIG_MSG_T& report)
{
    const auto& items = report.module.szItem;
    return {ItemValue(items[0]), ItemValue(items[1]), ItemValue(items[2]), ItemValue(items[3]), ItemValue(items[4]),
        ItemValue(items[5]), ItemValue(items[6]), ItemValue(items[7])};
}

std::string FormatSettings(
    const DEVICE_RECORD_T& device, const DEVICE_SETTINGS_T& settings, OutputFormat format, bool showPassword)
{
    // The mask is chosen once, so it applies to both JSON and table output.
    const std::string password = showPassword ? settings.strPassword : kHiddenPassword;
    // Only Json is tested here; every other format, Csv included, falls through to the two-column
    // table.
    if (format == OutputFormat::Json) {
        const nlohmann::ordered_json object = {
            {"mac", device.strMac},
            {"dhcp", settings.strLanType == "0"},
            {"lan_type", settings.strLanType},
            {"ip", settings.strIp},
            {"gateway", settings.strGateway},
            {"mask", settings.strMask},
            {"dns1", settings.strDns1},
            {"dns2", settings.strDns2},
            {"user", settings.strUser},
            {"password", password},
        };
        return object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }
    // The table shows DHCP as on, off or unknown, while JSON gives both the derived dhcp flag and
    // the raw lan_type.
    return FormatTextTable({"Setting", "Value"},
        {
            {"Mac Address", device.strMac},
            {"DHCP", LanTypeText(settings.strLanType)},
            {"IP Address", settings.strIp},
            {"Gateway", settings.strGateway},
            {"Subnet Mask", settings.strMask},
            {"Primary DNS", settings.strDns1},
            {"Secondary DNS", settings.strDns2},
            {"User Name", settings.strUser},
            {"Password", password},
        });
}
