// lanseeker-cli: discovery, device information, settings changes, reboot, reset, batch changes
// and watching, from a terminal or a script, on the same engine as the window.
#include "base/wide_text.h"
#include "core/device_operations.h"
#include "lanseeker_version.h"
#include "tools/cli/batch.h"
#include "tools/cli/capture_session.h"
#include "tools/cli/credentials.h"
#include "tools/cli/device_ops.h"
#include "tools/cli/device_output.h"
#include "tools/cli/discovery.h"
#include "tools/cli/exit_codes.h"
#include "tools/cli/metrics_file.h"
#include "tools/cli/progress.h"
#include "tools/cli/watch.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kProgram[] = "lanseeker-cli";
constexpr double kMaxWaitSeconds = 3600;

std::atomic<bool> g_bStop{false};

void OnStopSignal(int)
{
    g_bStop = true;
}

// Options every command that talks to devices shares.
struct DiscoveryOptions {
    std::vector<std::string> interfaces;
    double waitSeconds = 3.0;
};

struct LoginOptions {
    std::string user;
    std::string passwordFile;
};

void AddDiscoveryOptions(CLI::App* command, DiscoveryOptions& options)
{
    command->add_option("-i,--interface", options.interfaces,
        "Use only this adapter (repeat for more; default: every adapter with an IPv4 address)");
    command->add_option("-w,--wait", options.waitSeconds, "Seconds to collect the answers to the Discover")
        ->check(CLI::Range(0.1, kMaxWaitSeconds));
}

void AddLoginOptions(CLI::App* command, LoginOptions& options)
{
    command->add_option("-u,--user", options.user, "Web-login user name of the device")->required();
    command->add_option("--password-file", options.passwordFile,
        "Read the password from the first line of this file (else LANSEEKER_PASSWORD, else asked on the terminal)");
}

void AddFormatOption(CLI::App* command, OutputFormat& format, bool withCsv)
{
    std::map<std::string, OutputFormat> names = {{"table", OutputFormat::Table}, {"json", OutputFormat::Json}};
    if (withCsv)
        names.emplace("csv", OutputFormat::Csv);
    command->add_option("-f,--format", format, withCsv ? "table, json or csv (the window's export)" : "table or json")
        ->transform(CLI::CheckedTransformer(names, CLI::ignore_case));
}

std::chrono::milliseconds Millis(double seconds)
{
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
}

void WriteOut(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Sleeps in short slices so a stop signal ends a wait at once.
void InterruptibleSleep(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!g_bStop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return;
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
    }
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::vector<DEVICE_RECORD_T> OpenAndDiscover(CCaptureSession& session, const DiscoveryOptions& options)
{
    session.Open(options.interfaces);
    char seconds[32] = {};
    std::snprintf(seconds, sizeof seconds, "%g", options.waitSeconds);
    ShowProgress("discovering on " + JoinNames(session.InterfaceNames()) + " for " + seconds + " s ...");
    std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(options.waitSeconds), &InterruptibleSleep);
    ClearProgress();
    return devices;
}

std::string RequireMac(const std::string& text)
{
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
    if (!device)
        throw CliError(kExitFailed,
            "device " + mac + " did not answer the Discover on " + JoinNames(session.InterfaceNames()) + ".");
    return *device;
}

CREDENTIALS_T ReadLogin(const LoginOptions& options, const std::string& target)
{
    CREDENTIALS_T login;
    if (!Utf8ToUtf16(options.user, login.strUser))
        throw CliError(kExitUsage, "the user name is not valid UTF-8.");
    login.strPassword = ReadPassword(options.passwordFile, "Password of " + options.user + " on " + target + ": ");
    return login;
}

DEVICE_SETTINGS_T RequireSettings(const DEVICE_TARGET_T& target)
{
    const auto settings = FetchSettings(target);
    if (!settings)
        throw CliError(kExitFailed, kReportFailedText);
    return *settings;
}

void RequireConfirmedUser(const DEVICE_TARGET_T& target, const DEVICE_SETTINGS_T& reported, const CREDENTIALS_T& login)
{
    const ConfirmOutcome outcome = ConfirmUser(target, reported, login);
    if (outcome == ConfirmOutcome::Empty)
        throw CliError(kExitUsage, ConfirmFailureText(outcome));
    if (outcome != ConfirmOutcome::Confirmed)
        throw CliError(kExitFailed, ConfirmFailureText(outcome));
}

int RunDiscover(const DiscoveryOptions& options, OutputFormat format)
{
    CCaptureSession& session = CCaptureSession::GetInstance();
    WriteOut(FormatDevices(OpenAndDiscover(session, options), format));
    return kExitOk;
}

int RunInfo(const DiscoveryOptions& options, const std::string& macText, OutputFormat format, bool showPassword)
{
    const std::string mac = RequireMac(macText);
    CCaptureSession& session = CCaptureSession::GetInstance();
    const std::vector<DEVICE_RECORD_T> devices = OpenAndDiscover(session, options);
    const DEVICE_RECORD_T& device = RequireDevice(devices, mac, session);
    WriteOut(FormatSettings(device, RequireSettings(TargetOf(device)), format, showPassword));
    return kExitOk;
}

int RunSet(const DiscoveryOptions& options, const std::string& macText, SETTINGS_CHANGE_T change,
    const std::map<std::string, bool>& given, const LoginOptions& loginOptions)
{
    const std::string mac = RequireMac(macText);
    if (!change.bDhcp && (!given.at("ip") || !given.at("gateway") || !given.at("mask")))
        throw CliError(kExitUsage, "give --dhcp, or --ip, --gateway and --mask.");
    CCaptureSession& session = CCaptureSession::GetInstance();
    session.Open(options.interfaces);
    const CREDENTIALS_T login = ReadLogin(loginOptions, mac);
    const std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(options.waitSeconds), &InterruptibleSleep);
    const DEVICE_RECORD_T& device = RequireDevice(devices, mac, session);
    const DEVICE_TARGET_T target = TargetOf(device);
    const DEVICE_SETTINGS_T reported = RequireSettings(target);
    // As in the panel, a field not changed keeps the value the device reported.
    if (!change.bDhcp && !given.at("dns1"))
        change.strDns1 = reported.strDns1;
    if (!change.bDhcp && !given.at("dns2"))
        change.strDns2 = reported.strDns2;
    if (const auto invalid = CheckChangeValues(change))
        throw CliError(kExitUsage, *invalid);
    if (!change.bDhcp) {
        if (const DEVICE_RECORD_T* other = DeviceUsingIp(devices, change.strIp, device.strMac))
            throw CliError(kExitUsage, "IP " + change.strIp + " is already used by device " + other->strMac + ".");
    }
    const OPERATION_RESULT_T result = ChangeSettings(target, reported, change, login);
    if (!result.bSucceeded)
        throw CliError(kExitFailed, result.strMessage);
    WriteOut(result.strMessage + "\n");
    return kExitOk;
}

int RunRemoteControl(const DiscoveryOptions& options, const std::string& macText, const LoginOptions& loginOptions,
    std::u16string_view command, const std::string& successText)
{
    const std::string mac = RequireMac(macText);
    CCaptureSession& session = CCaptureSession::GetInstance();
    session.Open(options.interfaces);
    const CREDENTIALS_T login = ReadLogin(loginOptions, mac);
    const std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(options.waitSeconds), &InterruptibleSleep);
    const DEVICE_TARGET_T target = TargetOf(RequireDevice(devices, mac, session));
    RequireConfirmedUser(target, RequireSettings(target), login);
    if (SendRemoteControl(target, command, u"lanseeker-cli") != 0)
        throw CliError(kExitFailed, "the RemoteControl request could not be built.");
    // No acknowledgement is awaited; the panel reports success after the same pause.
    std::this_thread::sleep_for(500ms);
    WriteOut(successText + "\n");
    return kExitOk;
}

int RunBatchCommand(
    const DiscoveryOptions& options, const std::string& file, bool dryRun, const LoginOptions& loginOptions)
{
    BATCH_PLAN_T plan = ReadBatchFile(file);
    if (!dryRun && loginOptions.user.empty())
        throw CliError(kExitUsage, "a batch run needs --user (a dry run does not).");
    CCaptureSession& session = CCaptureSession::GetInstance();
    session.Open(options.interfaces);
    CREDENTIALS_T login;
    if (!dryRun)
        login = ReadLogin(loginOptions, "the devices of " + file);
    const std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(options.waitSeconds), &InterruptibleSleep);
    CheckBatchPlan(plan, devices);
    if (dryRun || !plan.problems.empty())
        WriteOut(FormatBatchPlan(plan, devices));
    if (!plan.problems.empty())
        throw CliError(
            kExitUsage, file + " has " + std::to_string(plan.problems.size()) + " problems; nothing was sent.");
    if (dryRun)
        return kExitOk;
    if (const std::size_t failed = RunBatch(plan, devices, login))
        throw CliError(
            kExitFailed, std::to_string(failed) + " of " + std::to_string(plan.rows.size()) + " devices failed.");
    return kExitOk;
}

std::string UtcNow()
{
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
    if (file && !file->Write(health, error))
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
}

int RunWatch(const DiscoveryOptions& options, double intervalSeconds, int missed, int rounds, OutputFormat format,
    const std::string& textfile)
{
    CCaptureSession& session = CCaptureSession::GetInstance();
    session.Open(options.interfaces);
    CWatchState state(missed);
    std::optional<CMetricsFile> metrics;
    if (!textfile.empty()) {
        // A file that cannot be written at all is a wrong path: said at once, not after a round.
        std::string error;
        if (!metrics.emplace(textfile).Write(state.Health(), error))
            throw CliError(kExitFailed, error);
    }
    for (int round = 0; !g_bStop && (rounds == 0 || round < rounds); ++round) {
        const std::vector<DEVICE_RECORD_T> devices = Discover(session, Millis(intervalSeconds), &InterruptibleSleep);
        if (g_bStop)
            break;
        const std::string time = UtcNow();
        for (const WATCH_EVENT_T& event : state.Round(devices, session.InterfaceAddresses()))
            WriteOut(FormatWatchEvent(event, time, format == OutputFormat::Json));
        UpdateMetricsFile(metrics, state.Health());
    }
    return kExitOk;
}

int Run(int argc, char** argv)
{
    CLI::App app{"Finds the devices on the local network, shows and changes their network settings, reboots "
                 "and resets them, alone or many at once. Exit codes: 0 success, 1 an operation failed, "
                 "2 bad usage, 3 no rights to capture or no adapter.",
        kProgram};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + kLanSeekerVersionText);

    DiscoveryOptions discovery;
    OutputFormat format = OutputFormat::Table;
    LoginOptions login;
    std::string mac;

    CLI::App* discover = app.add_subcommand("discover", "List the devices that answer a Discover");
    AddDiscoveryOptions(discover, discovery);
    AddFormatOption(discover, format, true);

    bool showPassword = false;
    CLI::App* info = app.add_subcommand("info", "Show a device's network settings");
    info->add_option("MAC", mac, "The device's MAC address")->required();
    AddDiscoveryOptions(info, discovery);
    AddFormatOption(info, format, false);
    info->add_flag("--show-password", showPassword, "Show the web-login password the device reports");

    SETTINGS_CHANGE_T change;
    CLI::App* set = app.add_subcommand("set", "Change a device's network settings");
    set->add_option("MAC", mac, "The device's MAC address")->required();
    CLI::Option* dhcp = set->add_flag("--dhcp", change.bDhcp, "Let the device take its address by DHCP");
    std::map<std::string, CLI::Option*> addressOptions = {
        {"ip", set->add_option("--ip", change.strIp, "New IP address")},
        {"gateway", set->add_option("--gateway", change.strGateway, "New default gateway")},
        {"mask", set->add_option("--mask", change.strMask, "New subnet mask")},
        {"dns1", set->add_option("--dns1", change.strDns1, "New primary DNS (default: the device's)")},
        {"dns2", set->add_option("--dns2", change.strDns2, "New secondary DNS (default: the device's)")},
    };
    for (auto& [name, option] : addressOptions)
        dhcp->excludes(option);
    AddDiscoveryOptions(set, discovery);
    AddLoginOptions(set, login);

    CLI::App* reboot = app.add_subcommand("reboot", "Restart a device");
    reboot->add_option("MAC", mac, "The device's MAC address")->required();
    AddDiscoveryOptions(reboot, discovery);
    AddLoginOptions(reboot, login);

    bool yes = false;
    CLI::App* reset = app.add_subcommand("reset", "Return a device to its factory settings");
    reset->add_option("MAC", mac, "The device's MAC address")->required();
    reset->add_flag("--yes", yes, "Confirm the reset (required)");
    AddDiscoveryOptions(reset, discovery);
    AddLoginOptions(reset, login);

    std::string batchFile;
    bool dryRun = false;
    CLI::App* batch = app.add_subcommand("batch", "Change the network settings of the devices listed in a CSV file");
    batch->add_option("FILE", batchFile, "CSV file: a header line MAC,IP,Gateway,Mask,DNS1,DNS2, one device per line")
        ->required();
    batch->add_flag("--dry-run", dryRun, "Check the file and print the plan; send nothing");
    AddDiscoveryOptions(batch, discovery);
    batch->add_option("-u,--user", login.user, "Web-login user name of the devices");
    batch->add_option("--password-file", login.passwordFile,
        "Read the password from the first line of this file (else LANSEEKER_PASSWORD, else asked on the terminal)");

    double interval = 5.0;
    int missed = 3;
    int rounds = 0;
    CLI::App* watch = app.add_subcommand("watch",
        "Discover repeatedly and report devices that appear, change or go silent, "
        "address conflicts, subnet mismatches and firmware drift");
    watch->add_option("--interval", interval, "Seconds per discovery round")->check(CLI::Range(0.2, kMaxWaitSeconds));
    watch->add_option("--missed", missed, "Rounds without an answer before a device counts as silent")
        ->check(CLI::Range(1, 1000));
    watch->add_option("--rounds", rounds, "Stop after this many rounds (default: until interrupted)")
        ->check(CLI::NonNegativeNumber);
    watch->add_option("-i,--interface", discovery.interfaces, "Use only this adapter (repeat for more)");
    AddFormatOption(watch, format, false);
    std::string textfile;
    watch->add_option("--textfile", textfile,
        "After every round, rewrite this file with the devices' health for node_exporter's textfile collector");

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

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (*discover)
        return RunDiscover(discovery, format);
    if (*info)
        return RunInfo(discovery, mac, format, showPassword);
    if (*set) {
        std::map<std::string, bool> given;
        for (auto& [name, option] : addressOptions)
            given[name] = option->count() > 0;
        return RunSet(discovery, mac, change, given, login);
    }
    if (*reboot)
        return RunRemoteControl(discovery, mac, login, kRemoteReboot, "Rebooting device succeeded.");
    if (*reset) {
        if (!yes)
            throw CliError(kExitUsage, "reset returns the device to its factory settings; add --yes to go ahead.");
        return RunRemoteControl(discovery, mac, login, kRemoteResetToFactory, "Reseting device succeeded.");
    }
    if (*batch)
        return RunBatchCommand(discovery, batchFile, dryRun, login);
    return RunWatch(discovery, interval, missed, rounds, format, textfile);
}

} // namespace

int main(int argc, char** argv)
{
    int code = kExitOk;
    try {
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
    std::fflush(stdout);
    std::fflush(stderr);
    // The engine's threads never stop; ending here keeps them from meeting objects that static
    // destruction has already taken apart.
    std::_Exit(code);
}
