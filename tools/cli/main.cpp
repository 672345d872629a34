// lanseeker-cli: discovery, device information, settings changes, reboot, reset, batch changes
// and watching, from a terminal or a script, on the same engine as the window.
#include "base/command_line.h"
#include "base/wide_text.h"
#include "core/device_operations.h"
#include "tools/cli/batch.h"
#include "tools/cli/capture_session.h"
#include "tools/cli/credentials.h"
#include "tools/cli/device_ops.h"
#include "tools/cli/device_output.h"
#include "tools/cli/discovery.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/metrics_file.h"
#include "tools/cli/progress.h"
#include "tools/cli/standard_output.h"
#include "tools/cli/stop_signal.h"
#include "tools/cli/watch.h"

#include <CLI/CLI.hpp>

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Prefixes every error line written to standard error and names the program in the help.
constexpr char kProgram[] = "lanseeker-cli";
// One hour: the upper bound for both --wait and --interval.
constexpr double kMaxWaitSeconds = 3600;

// Options every command that talks to devices shares.
struct DiscoveryOptions {
    // Empty when no -i was given; passed as it is to the session's Open.
    std::vector<std::string> interfaces;
    double waitSeconds = 3.0;
};

struct LoginOptions {
    std::string user;
    PASSWORD_SOURCE_T password;
};

// A number of seconds in [min, max]; NaN and infinities are refused, which a plain range check
// lets through.
CLI::Validator SecondsRange(double min, double max)
{
    // strtod parses the text; it is refused when empty, when characters follow the number (*end !=
    // '\0'), when not finite, or when out of range. E.g. "2s" stops at 's', and "nan" parses but
    // fails isfinite. An empty string returned means accepted.
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(value) || value < min || value > max) {
                char range[64] = {};
                // %g keeps the bounds short: 0.1 and 3600 print as "0.1" and "3600".
                std::snprintf(range, sizeof range, "a number of seconds from %g to %g", min, max);
                return "\"" + text + "\" is not " + range;
            }
            return {};
        },
        "", "SecondsRange");
}

void AddDiscoveryOptions(CLI::App* command, DiscoveryOptions& options)
{
    command
        ->add_option("-i,--interface", options.interfaces,
            "Use only this adapter (repeat for more; default: every adapter with an IPv4 address)")
        ->type_name("IF");
    command->add_option("-w,--wait", options.waitSeconds, "Seconds to collect the answers to the Discover")
        ->check(SecondsRange(0.1, kMaxWaitSeconds))
        ->type_name("SECONDS");
}

void AddLoginOptions(CLI::App* command, LoginOptions& options, bool userRequired)
{
    // Required for set, reboot and reset; batch passes false because a dry run needs no user.
    CLI::Option* user = command->add_option("-u,--user", options.user, "Web-login user name of the device");
    user->type_name("USER");
    if (userRequired)
        user->required();
    CLI::Option* file = command->add_option("--password-file", options.password.passwordFile,
        "Read the password from the first line of this file (else LANSEEKER_PASSWORD, else asked on the terminal)");
    file->type_name("FILE");
    // With excludes, CLI11 refuses --password-stdin and --password-file together at parse time,
    // before anything runs.
    command
        ->add_flag(
            "--password-stdin", options.password.fromStdin, "Read the password from the first line of standard input")
        ->excludes(file);
}

// The value is kept as a name and mapped after parsing, so only the names are accepted.
void AddFormatOption(CLI::App* command, std::string& format, bool withExports)
{
    // Only discover passes withExports, so csv and xlsx are accepted by that command alone.
    std::vector<std::string> names = {"table", "json"};
    if (withExports)
        names.insert(names.end(), {"csv", "xlsx"});
    command
        ->add_option("-f,--format", format,
            withExports ? "table, json, csv (the window's export) or xlsx (its workbook, written to --output)"
                        : "table or json")
        ->check(CLI::IsMember(names, CLI::ignore_case).description(""))
        ->type_name("NAME");
}

// Letter case was left as given: the check ignores it.
OutputFormat FormatNamed(const std::string& name)
{
    // Any name other than json, csv or xlsx maps to Table; "table" is the only other name the
    // check lets through.
    if (strcasecmp(name.c_str(), "json") == 0)
        return OutputFormat::Json;
    if (strcasecmp(name.c_str(), "csv") == 0)
        return OutputFormat::Csv;
    if (strcasecmp(name.c_str(), "xlsx") == 0)
        return OutputFormat::Xlsx;
    return OutputFormat::Table;
}

std::chrono::milliseconds Millis(double seconds)
{
    // Rounds to the nearest millisecond: 2.5 s gives 2500 ms, 0.1 s gives 100 ms.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

std::string JoinNames(const std::vector<std::string>& names)
{
    // Names joined with ", "; an empty list gives an empty text.
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The engine's threads start here; they must never be the ones a stop signal interrupts.
void OpenSession(CCaptureSession& session, const std::vector<std::string>& interfaces)
{
    // The guard lives until the function returns, so every thread that Open starts is created
    // while it is in place.
    const CStopSignalsHeld held;
    session.Open(interfaces);
}

// One discovery round on the adapters already open; a stop signal during it ends the command.
std::vector<DEVICE_RECORD_T> DiscoverDevices(CCaptureSession& session, const DiscoveryOptions& options)
{
    char seconds[32] = {};
    // %g prints the default 3.0 as "3", so the line reads "... for 3 s ...".
    std::snprintf(seconds, sizeof seconds, "%g", options.waitSeconds);
    ShowProgress("discovering on " + JoinNames(session.InterfaceNames()) + " for " + seconds + " s ...");
    // StoppableWait is the sleep, so a stop signal can end the wait early; the progress line is
    // cleared before the stop check, so its message starts on a clean line.
    std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(options.waitSeconds), &StoppableWait);
    ClearProgress();
    ThrowIfStopped("during the discovery; nothing was sent to a device");
    return devices;
}

std::vector<DEVICE_RECORD_T> OpenAndDiscover(CCaptureSession& session, const DiscoveryOptions& options)
{
    // The adapters must be open before any Discover is sent.
    OpenSession(session, options.interfaces);
    return DiscoverDevices(session, options);
}

std::string RequireMac(const std::string& text)
{
    // E.g. "02-5e-00-00-01-01" gives "025E00000101"; a bad text ends the command with exit code 2
    // before any adapter is opened.
    const auto mac = NormalizeMacText(text);
    if (!mac)
        throw CliError(kExitUsage,
            "\"" + text
                + "\" is not a MAC address (12 hexadecimal digits, optionally in pairs separated by ':' or '-').");
    return *mac;
}

const DEVICE_RECORD_T& RequireDevice(
    const std::vector<DEVICE_RECORD_T>& devices, const std::string& mac, const CCaptureSession& session)
{
    const DEVICE_RECORD_T* device = FindDevice(devices, mac);
    // Exit code 1 rather than 2: by now a Discover has gone out on the network.
    if (!device)
        throw CliError(kExitFailed,
            "device " + mac + " did not answer the Discover on " + JoinNames(session.InterfaceNames()) + ".");
    return *device;
}

CREDENTIALS_T ReadLogin(const LoginOptions& options, const std::string& target)
{
    CREDENTIALS_T login;
    // A user name that is not valid UTF-8 is a usage error, found before the password is asked
    // for.
    if (!Utf8ToUtf16(options.user, login.strUser))
        throw CliError(kExitUsage, "the user name is not valid UTF-8.");
    // The prompt names the user and the target, which is a MAC or a batch file.
    login.strPassword = ReadPassword(options.password, "Password of " + options.user + " on " + target + ": ");
    if (const auto problem = CheckLogin(login))
        throw CliError(kExitUsage, *problem);
    return login;
}

DEVICE_SETTINGS_T RequireSettings(const DEVICE_TARGET_T& target)
{
    // The stop check comes before the result check, so a fetch cut short by a signal is reported
    // as a stop, not as a failed report.
    const auto settings = FetchSettings(target);
    ThrowIfStopped("before anything was changed");
    if (!settings)
        throw CliError(kExitFailed, kReportFailedText);
    return *settings;
}

int RunDiscover(const DiscoveryOptions& options, OutputFormat format, const std::string& outputPath, int expected)
{
    // Checked before any adapter is opened: e.g. xlsx without --output, or csv with it, ends with
    // exit code 2 and nothing sent.
    if (const auto problem = CheckOutputFile(format, outputPath))
        throw CliError(kExitUsage, *problem);
    CCaptureSession& session = CCaptureSession::GetInstance();
    const std::vector<DEVICE_RECORD_T> devices = OpenAndDiscover(session, options);
    if (format == OutputFormat::Xlsx)
        WriteDevicesWorkbook(devices, outputPath);
    else
        WriteOut(FormatDevices(devices, format));
    // The list is written before this check, so it is still printed when the command then exits
    // with 1. E.g. --expect 5 with 3 answers gives "3 devices answered; 5 were expected."; the
    // default 0 never fails.
    if (devices.size() < static_cast<std::size_t>(expected))
        throw CliError(kExitFailed,
            std::to_string(devices.size()) + " devices answered; " + std::to_string(expected) + " were expected.");
    return kExitOk;
}

int RunInfo(const DiscoveryOptions& options, const std::string& macText, OutputFormat format, bool showPassword)
{
    const std::string mac = RequireMac(macText);
    CCaptureSession& session = CCaptureSession::GetInstance();
    const std::vector<DEVICE_RECORD_T> devices = OpenAndDiscover(session, options);
    const DEVICE_RECORD_T& device = RequireDevice(devices, mac, session);
    // The report is fetched from the device found; the password in it is masked unless
    // --show-password was given.
    WriteOut(FormatSettings(device, RequireSettings(TargetOf(device)), format, showPassword));
    return kExitOk;
}

int RunSet(const DiscoveryOptions& options, const std::string& macText, const SETTINGS_CHANGE_T& change,
    const LoginOptions& loginOptions)
{
    const std::string mac = RequireMac(macText);
    // Either DHCP, or all three of IP, gateway and mask; the DNS servers are optional. E.g. --ip
    // alone is refused with exit code 2.
    if (!change.bDhcp && (!change.ip || !change.gateway || !change.mask))
        throw CliError(kExitUsage, "give --dhcp, or --ip, --gateway and --mask.");
    if (const auto invalid = CheckChangeValues(change))
        throw CliError(kExitUsage, *invalid);
    CCaptureSession& session = CCaptureSession::GetInstance();
    OpenSession(session, options.interfaces);
    // The password is read after the session is open and before the Discover, so a bad login ends
    // the command before any request is sent.
    const CREDENTIALS_T login = ReadLogin(loginOptions, mac);
    const std::vector<DEVICE_RECORD_T> devices = DiscoverDevices(session, options);
    const DEVICE_RECORD_T& device = RequireDevice(devices, mac, session);
    if (!change.bDhcp) {
        // The device's own MAC is passed so that keeping its own address is not a conflict; an
        // address used by another device that answered stops the change before it is sent.
        if (const DEVICE_RECORD_T* other = DeviceUsingIp(devices, *change.ip, device.strMac))
            throw CliError(kExitUsage, "IP " + *change.ip + " is already used by device " + other->strMac + ".");
    }
    const CHANGE_RESULT_T result = ChangeDevice(device, change, login);
    // AlreadySet counts as success, so a device that already has these settings exits with 0 and
    // its message.
    if (result.outcome != ChangeOutcome::Changed && result.outcome != ChangeOutcome::AlreadySet)
        throw CliError(kExitFailed, result.strMessage);
    WriteOut(result.strMessage + "\n");
    return kExitOk;
}

int RunRemoteControl(const DiscoveryOptions& options, const std::string& macText, const LoginOptions& loginOptions,
    std::u16string_view command, const std::string& successText)
{
    const std::string mac = RequireMac(macText);
    CCaptureSession& session = CCaptureSession::GetInstance();
    OpenSession(session, options.interfaces);
    const CREDENTIALS_T login = ReadLogin(loginOptions, mac);
    const std::vector<DEVICE_RECORD_T> devices = DiscoverDevices(session, options);
    const DEVICE_TARGET_T target = TargetOf(RequireDevice(devices, mac, session));
    // The settings are fetched first because ConfirmUser checks the login against them.
    const ConfirmOutcome confirmed = ConfirmUser(target, RequireSettings(target), login);
    const std::string commandName = Utf16ToUtf8(command);
    // The last stop check before the request leaves; after SendRemoteControl the device may
    // already be acting on it.
    ThrowIfStopped("before the " + commandName + " was sent; the device was not touched");
    if (confirmed != ConfirmOutcome::Confirmed)
        throw CliError(kExitFailed, ConfirmFailureText(confirmed));
    if (SendRemoteControl(target, command, u"lanseeker-cli") != 0)
        throw CliError(kExitFailed, "the RemoteControl request could not be built.");
    // No acknowledgement is awaited; the panel reports success after the same pause.
    SleepWait(500ms);
    WriteOut(successText + "\n");
    return kExitOk;
}

struct BatchOptions {
    std::string file;
    bool dryRun = false;
    bool json = false;
    // 3 by default; 0 means the run never stops for refused logins.
    int maxFailures = 3;
};

int RunBatchCommand(const DiscoveryOptions& options, const BatchOptions& batch, const LoginOptions& loginOptions)
{
    // Checked before any adapter is opened, so a forgotten --user costs no Discover.
    if (!batch.dryRun && loginOptions.user.empty())
        throw CliError(kExitUsage, "a batch run needs --user (a dry run does not).");
    CCaptureSession& session = CCaptureSession::GetInstance();
    OpenSession(session, options.interfaces);
    // Only now, with no right left: the file is the user's, and its parser need not be trusted.
    BATCH_PLAN_T plan = ReadBatchFile(batch.file);
    CREDENTIALS_T login;
    // A dry run leaves the login empty and asks for no password.
    if (!batch.dryRun)
        login = ReadLogin(loginOptions, "the devices of " + batch.file);
    const std::vector<DEVICE_RECORD_T> devices = DiscoverDevices(session, options);
    // Fills plan.problems by checking each row against the devices that answered.
    CheckBatchPlan(plan, devices);
    // The plan is printed for a dry run, when there are problems, or always as JSON; a plain run
    // without problems prints only what RunBatch reports.
    if (batch.dryRun || !plan.problems.empty() || batch.json)
        WriteOut(batch.json ? FormatBatchPlanJson(plan, devices) : FormatBatchPlan(plan, devices));
    // Any problem stops the run with exit code 2 before a single device is touched.
    if (!plan.problems.empty())
        throw CliError(
            kExitUsage, batch.file + " has " + std::to_string(plan.problems.size()) + " problems; nothing was sent.");
    if (batch.dryRun)
        return kExitOk;
    const BATCH_SUMMARY_T summary = RunBatch(plan, devices, login, {batch.json, batch.maxFailures});
    // Checked before the failure count, so a run stopped for refusals reports that reason and not
    // the count of failed devices.
    if (summary.bStoppedForRefusals)
        throw CliError(kExitFailed,
            "stopped after " + std::to_string(summary.nRefusedLogins)
                + " refused logins (--max-failures), so that no more accounts are locked.");
    if (!summary.failures.empty())
        throw CliError(kExitFailed,
            std::to_string(summary.failures.size()) + " of " + std::to_string(plan.rows.size()) + " devices failed.");
    return kExitOk;
}

std::string UtcNow()
{
    // gmtime_r gives UTC, formatted as year-month-day, 'T', hours:minutes:seconds and 'Z'.
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Rewrites the metrics file when one was asked for. A failure is told on standard error and the
// watch goes on: the next file written counts it.
void UpdateMetricsFile(std::optional<CMetricsFile>& file, const CDeviceHealth& health)
{
    std::string error;
    // Without --textfile the optional is empty and nothing is written.
    if (file && !file->Write(health, error))
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
}

int RunWatch(const DiscoveryOptions& options, double intervalSeconds, int missed, int rounds, OutputFormat format,
    const std::string& textfile)
{
    CCaptureSession& session = CCaptureSession::GetInstance();
    OpenSession(session, options.interfaces);
    CWatchState state(missed);
    // Stays empty without --textfile; UpdateMetricsFile then does nothing.
    std::optional<CMetricsFile> metrics;
    if (!textfile.empty()) {
        // A file that cannot be written at all is a wrong path: said at once, not after a round.
        std::string error;
        // The first write uses the state before any round, so the file exists from the start.
        if (!metrics.emplace(textfile).Write(state.Health(), error))
            throw CliError(kExitFailed, error);
    }
    int round = 0;
    // rounds 0 means run until stopped. round counts only the rounds fully processed, because the
    // break below skips the increment.
    for (; !StopRequested() && (rounds == 0 || round < rounds); ++round) {
        // The interval is also the Discover's wait, so a round lasts the interval plus up to the
        // drain limit.
        const std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(intervalSeconds), &StoppableWait);
        // A round cut short by a stop is dropped: it reports no events and leaves the metrics file
        // as it was.
        if (StopRequested())
            break;
        // One time for all of the round's events.
        const std::string time = UtcNow();
        for (const WATCH_EVENT_T& event : state.Round(devices, session.InterfaceAddresses()))
            WriteOut(FormatWatchEvent(event, time, format == OutputFormat::Json));
        // Rewritten after every round, even one with no events.
        UpdateMetricsFile(metrics, state.Health());
    }
    // Without a stop this does nothing and the watch exits with 0; with one, the message says how
    // many rounds were completed.
    ThrowIfStopped("after " + std::to_string(round) + " rounds");
    return kExitOk;
}

int Run(int argc, char** argv)
{
    CLI::App app{"Finds the devices on the local network, shows and changes their network settings, reboots "
                 "and resets them, alone or many at once. Exit codes: 0 success, 1 an operation failed, "
                 "2 bad usage or input (no request went to a device), 3 no rights to capture or no adapter, "
                 "130 and 143 stopped by SIGINT or SIGTERM (129 SIGHUP).",
        kProgram};
    // Exactly one subcommand must be given; without one, parsing fails with exit code 2.
    app.require_subcommand(1);
    rights::AddVersionFlag(app);

    DiscoveryOptions discovery;
    // Shared by every subcommand with a format option; set, reboot and reset have none and keep
    // "table", which they do not use.
    std::string formatName = "table";
    LoginOptions login;
    // Shared by info, set, reboot and reset; only the one subcommand parsed fills it.
    std::string mac;

    int expected = 0;
    CLI::App* discover = app.add_subcommand("discover", "List the devices that answer a Discover");
    AddDiscoveryOptions(discover, discovery);
    AddFormatOption(discover, formatName, true);
    std::string outputPath;
    discover->add_option("-o,--output", outputPath, "Write the list to this file (replaced whole); --format xlsx only")
        ->type_name("FILE");
    discover->add_option("--expect", expected, "Exit with 1 when fewer than this many devices answer")
        ->check(CLI::Range(0, 1000000).description(""))
        ->type_name("N");

    bool showPassword = false;
    CLI::App* info = app.add_subcommand("info", "Show a device's network settings");
    info->add_option("MAC", mac, "The device's MAC address")->required()->type_name("");
    AddDiscoveryOptions(info, discovery);
    AddFormatOption(info, formatName, false);
    info->add_flag("--show-password", showPassword, "Show the web-login password the device reports");

    SETTINGS_CHANGE_T change;
    // Bound as plain strings and copied into the optionals of change after parsing, so an option
    // that was not given stays empty rather than becoming an empty string.
    std::string ip, gateway, mask, dns1, dns2;
    CLI::App* set = app.add_subcommand("set", "Change a device's network settings");
    set->add_option("MAC", mac, "The device's MAC address")->required()->type_name("");
    CLI::Option* dhcp = set->add_flag("--dhcp", change.bDhcp, "Let the device take its address by DHCP");
    const std::pair<CLI::Option*, std::optional<std::string>*> addressOptions[] = {
        {set->add_option("--ip", ip, "New IP address"), &change.ip},
        {set->add_option("--gateway", gateway, "New default gateway"), &change.gateway},
        {set->add_option("--mask", mask, "New subnet mask"), &change.mask},
        {set->add_option("--dns1", dns1, "New primary DNS (default: the device's)"), &change.dns1},
        {set->add_option("--dns2", dns2, "New secondary DNS (default: the device's)"), &change.dns2},
    };
    // --dhcp excludes every address option, so --dhcp with --ip is refused at parse time.
    for (const auto& [option, value] : addressOptions)
        dhcp->excludes(option->type_name("ADDRESS"));
    AddDiscoveryOptions(set, discovery);
    AddLoginOptions(set, login, true);

    // One flag serves both reboot and reset; it is checked before their command runs.
    bool yes = false;
    CLI::App* reboot = app.add_subcommand("reboot", "Restart a device");
    reboot->add_option("MAC", mac, "The device's MAC address")->required()->type_name("");
    reboot->add_flag("--yes", yes, "Confirm the reboot (required)");
    AddDiscoveryOptions(reboot, discovery);
    AddLoginOptions(reboot, login, true);

    CLI::App* reset = app.add_subcommand("reset", "Return a device to its factory settings");
    reset->add_option("MAC", mac, "The device's MAC address")->required()->type_name("");
    reset->add_flag("--yes", yes, "Confirm the reset (required)");
    AddDiscoveryOptions(reset, discovery);
    AddLoginOptions(reset, login, true);

    BatchOptions batchOptions;
    CLI::App* batch = app.add_subcommand("batch", "Change the network settings of the devices listed in a CSV file");
    batch
        ->add_option(
            "FILE", batchOptions.file, "CSV file: a header line MAC,IP,Gateway,Mask,DNS1,DNS2, one device per line")
        ->required()
        ->type_name("");
    batch->add_flag("--dry-run", batchOptions.dryRun, "Check the file and print the plan; send nothing");
    AddFormatOption(batch, formatName, false);
    batch
        ->add_option(
            "--max-failures", batchOptions.maxFailures, "Stop after this many refused logins (default 3; 0: never)")
        ->check(CLI::Range(0, 1000000).description(""))
        ->type_name("N");
    AddDiscoveryOptions(batch, discovery);
    AddLoginOptions(batch, login, false);

    double interval = 5.0;
    int missed = 3;
    int rounds = 0;
    CLI::App* watch = app.add_subcommand("watch",
        "Discover repeatedly and report devices that appear, change or go silent, "
        "address conflicts, subnet mismatches and firmware drift");
    watch->add_option("--interval", interval, "Seconds per discovery round")
        ->check(SecondsRange(0.2, kMaxWaitSeconds))
        ->type_name("SECONDS");
    watch->add_option("--missed", missed, "Rounds without an answer before a device counts as silent")
        ->check(CLI::Range(1, 1000).description(""))
        ->type_name("N");
    watch->add_option("--rounds", rounds, "Stop after this many rounds (default: until interrupted)")
        ->check(CLI::NonNegativeNumber.description(""))
        ->type_name("N");
    // watch has its own -i and no -w: the interval takes the place of the wait, so
    // discovery.waitSeconds is unused here.
    watch->add_option("-i,--interface", discovery.interfaces, "Use only this adapter (repeat for more)")
        ->type_name("IF");
    AddFormatOption(watch, formatName, false);
    std::string textfile;
    watch
        ->add_option("--textfile", textfile,
            "After every round, rewrite this file with the devices' health for node_exporter's textfile collector")
        ->type_name("FILE");

    // Help and version requests go through app.exit; any other parse error becomes one line on
    // standard error with exit code 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, e.what(), kProgram);
        return kExitUsage;
    }

    // Installed only after parsing, so help, version and parse errors run before the handlers are
    // in place.
    InstallStopHandlers();
    // Mapped once for all subcommands; the parse check has already limited the name to the allowed
    // ones.
    const OutputFormat format = FormatNamed(formatName);
    if (*discover)
        return RunDiscover(discovery, format, outputPath, expected);
    if (*info)
        return RunInfo(discovery, mac, format, showPassword);
    if (*set) {
        // Only options given on the command line are copied; the others stay empty, and RunSet
        // checks the three required ones.
        for (const auto& [option, value] : addressOptions) {
            if (option->count() > 0)
                *value = option->as<std::string>();
        }
        return RunSet(discovery, mac, change, login);
    }
    if (*reboot) {
        // Checked before any adapter is opened, so a missing --yes sends nothing.
        if (!yes)
            throw CliError(kExitUsage, "reboot restarts the device; add --yes to go ahead.");
        return RunRemoteControl(discovery, mac, login, kRemoteReboot, "Rebooting device succeeded.");
    }
    if (*reset) {
        if (!yes)
            throw CliError(kExitUsage, "reset returns the device to its factory settings; add --yes to go ahead.");
        return RunRemoteControl(discovery, mac, login, kRemoteResetToFactory, "Reseting device succeeded.");
    }
    if (*batch) {
        // For batch, the JSON format only switches the plan and results to JSON.
        batchOptions.json = format == OutputFormat::Json;
        return RunBatchCommand(discovery, batchOptions, login);
    }
    // watch is the only subcommand left once the others are ruled out, since exactly one was
    // required.
    return RunWatch(discovery, interval, missed, rounds, format, textfile);
}

} // namespace

int main(int argc, char** argv)
{
    int code = kExitOk;
    try {
        // CliError carries its own exit code; any other std::exception ends with 1. Both clear the
        // progress line first so the message starts at the beginning of the line.
        code = Run(argc, argv);
    } catch (const CliError& e) {
        ClearProgress();
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
        code = e.ExitCode();
    } catch (const std::exception& e) {
        ClearProgress();
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
        code = kExitFailed;
    }
    // _Exit does not flush stdio buffers, so both streams are flushed here or buffered output
    // would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    // The engine's threads never stop; ending here keeps them from meeting objects that static
    // destruction has already taken apart.
    std::_Exit(code);
}
