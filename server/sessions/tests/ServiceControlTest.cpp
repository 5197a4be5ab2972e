// The service entry: the command line, the status reports with their checkpoints, and the service's installation
// and removal as a systemd unit (against a folder of the test's own and a recorded systemctl).
#include "server/sessions/ServiceControl.h"
#include "server/core/tests/ServerTestSupport.h"

#include <fstream>

using namespace hgserver;
using namespace hgserver::testing;

namespace {

class ServiceControlTest : public ServerTest
{
};

TEST_F(ServiceControlTest, CommandLineOptions)
{
    // Each pair holds an argument string and the action expected for it. The rows fix the rules:
    // case does not matter, the whole word or its first letter is accepted, and a trailing space
    // makes the option unknown. Text before the hyphen is skipped, so "x -d" still selects the
    // foreground run, while "/d" has no hyphen and runs as a service.
    const std::pair<const char*, int> cases[] = {
        {"", RunAsService},
        {"/d", RunAsService},
        {"-debug", RunInForeground},
        {"-d", RunInForeground},
        {"-D", RunInForeground},
        {"-Debug", RunInForeground},
        {"-DEBUG", RunInForeground},
        {"-install", Install},
        {"-i", Install},
        {"-remove", Remove},
        {"-R", Remove},
        {"-debug ", UnknownOption},
        {"-dbg", UnknownOption},
        {"x -d", RunInForeground},
        {"-x", UnknownOption},
    };
    for (const auto& [arguments, expected] : cases) {
        // Boxes pile up from case to case, so the count is taken afresh each time: an unknown
        // option must add exactly one box and a known one none.
        const size_t boxes = messageBoxes().size();
        EXPECT_EQ(ParseCommandLine(arguments), expected) << '"' << arguments << '"';
        EXPECT_EQ(messageBoxes().size(), boxes + (expected == UnknownOption ? 1 : 0)) << arguments;
    }
    // The last row, "-x", is unknown, so the newest box is the usage text.
    EXPECT_EQ(messageBoxes().back(),
              "Helmgate Server v2.1: Valid command line options:\n   i = install service\n   r = remove service\n"
              "   d = debug\n");
}

TEST_F(ServiceControlTest, ArgumentsAreJoinedAfterTheProgramPath)
{
    // The hyphen in the path matters: if the program path were joined in, the parser would see a
    // hyphen and no longer choose the service run. The arrays are writable because argv holds char
    // pointers that are not const.
    char program[] = "/opt/with-hyphen/hgserver2";
    char first[] = "-debug";
    char second[] = "x";
    char* argv[] = {program, first, second};
    EXPECT_EQ(commandLineArguments(1, argv), "");
    EXPECT_EQ(ParseCommandLine(commandLineArguments(1, argv)), RunAsService);
    EXPECT_EQ(commandLineArguments(3, argv), "-debug x");
}

TEST_F(ServiceControlTest, CheckpointsCountOnlyInPendingStates)
{
    std::vector<ServiceStatus> reports;
    // The callback stands in for the service manager; returning true tells the reporter that the
    // status was accepted.
    ServiceStatusReporter reporter([&](const ServiceStatus& status) {
        reports.push_back(status);
        return true;
    });
    reporter.ReportServiceStatus(SERVICE_RUNNING, 0, 3000);
    reporter.ReportServiceStatus(SERVICE_STOP_PENDING, 0, 0);
    reporter.ReportServiceStatus(SERVICE_STOP_PENDING, 0, 0);
    reporter.ReportServiceStatus(SERVICE_START_PENDING, 0, 0);
    reporter.ReportServiceStatus(SERVICE_STOPPED, 0, 0);
    ASSERT_EQ(reports.size(), 5u);
    // The five reports carry checkpoints 0, 1, 2, 3, 0. Running and stopped report zero, and the
    // count goes on from the two stop-pending reports into start-pending instead of starting again
    // at one.
    EXPECT_EQ(reports[0].checkPoint, 0u);
    EXPECT_EQ(reports[0].waitHint, 3000u);
    EXPECT_EQ(reports[0].controlsAccepted, SERVICE_ACCEPT_STOP);
    EXPECT_EQ(reports[0].serviceType, 0x110u);
    EXPECT_EQ(reports[1].checkPoint, 1u);
    EXPECT_EQ(reports[2].checkPoint, 2u);
    EXPECT_EQ(reports[3].checkPoint, 3u);
    // A service that is still starting accepts no controls, whereas the running report above
    // accepts a stop.
    EXPECT_EQ(reports[3].controlsAccepted, 0u);
    EXPECT_EQ(reports[4].checkPoint, 0u);
    EXPECT_EQ(reporter.currentState(), SERVICE_STOPPED);
}

TEST_F(ServiceControlTest, RefusedStatusIsShown)
{
    ServiceStatusReporter reporter([](const ServiceStatus&) { return false; });
    EXPECT_FALSE(reporter.ReportServiceStatus(SERVICE_RUNNING, 0, 3000));
    EXPECT_EQ(messageBoxes().back(), "Helmgate Server v2.1: Unable to SetServiceStatus");
}

TEST_F(ServiceControlTest, UnitRunsTheProgramQuotedUnderItsOwnAccount)
{
    // The path has a character of each awkward kind: a space, which the quotes keep within one
    // word, and a percent and a dollar sign, which systemd would expand unless doubled. So "50%"
    // becomes "50%%" and "hg$erver2" becomes "hg$$erver2".
    const std::string text = serviceUnitText("/opt/my dir/50%/hg$erver2", "/var/lib/helmgate");
    EXPECT_NE(text.find("ExecStart=\"/opt/my dir/50%%/hg$$erver2\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type=notify\n"), std::string::npos);
    EXPECT_NE(text.find("Environment=\"HELMGATE_HOME=/var/lib/helmgate\"\n"), std::string::npos);
    EXPECT_NE(text.find("DynamicUser=yes\n"), std::string::npos);
    EXPECT_NE(text.find("StateDirectory=helmgate\n"), std::string::npos);
    EXPECT_NE(text.find("Description=Helmgate Server v2.1\n"), std::string::npos);
}

// Stands in for systemctl: it notes each command as one line joined with spaces and answers with
// an exit code. The runner keeps a pointer to this object, so the object must stay in place and
// outlive every installation that holds the runner.
struct RecordedSystemctl
{
    std::vector<std::string> calls;
    bool available = true;
    int activeLooks = 0; // how many is-active questions answer "active"

    CommandRunner runner()
    {
        return [this](const std::vector<std::string>& arguments) {
            std::string call;
            for (const auto& argument : arguments)
                call += (call.empty() ? "" : " ") + argument;
            // The call is noted before the availability check, so refused commands appear in the
            // list too.
            calls.push_back(call);
            if (!available)
                return -1;
            // The first argument is the program name, so the verb is at index 1. As with the real
            // tool, 0 means active and 3 inactive. With activeLooks at 2, the answers are 0, 0 and
            // then 3 for every later question.
            if (arguments.size() > 1 && arguments[1] == "is-active")
                return activeLooks-- > 0 ? 0 : 3;
            return 0;
        };
    }
};

TEST_F(ServiceControlTest, InstallWritesAndEnablesTheUnitOnce)
{
    RecordedSystemctl systemctl;
    ServiceInstallation installation{home(), "/usr/bin/hgserver2", "/var/lib/helmgate", systemctl.runner()};
    InstallService(installation);
    EXPECT_EQ(messageBoxes().back(), "Helmgate Server v2.1: Helmgate Service installed.");
    std::ifstream unit(home() / "HGServer.service");
    ASSERT_TRUE(unit.good());
    EXPECT_NE(std::find(systemctl.calls.begin(), systemctl.calls.end(), "systemctl enable HGServer.service"),
              systemctl.calls.end());

    // The unit from the first call is still in the folder, so the same installation must now be
    // refused.
    InstallService(installation);
    EXPECT_EQ(messageBoxes().back(), "Helmgate Server v2.1: CreateService failed - it may already exist.");
}

TEST_F(ServiceControlTest, InstallWithoutAServiceManagerChangesNothing)
{
    RecordedSystemctl systemctl;
    systemctl.available = false;
    InstallService({home(), "/usr/bin/hgserver2", "/var/lib/helmgate", systemctl.runner()});
    EXPECT_EQ(messageBoxes().back(), "Helmgate Server v2.1: OpenSCManager failed!");
    // The failure must come before the unit is written; otherwise a file would stay behind that no
    // manager had loaded.
    EXPECT_FALSE(std::filesystem::exists(home() / "HGServer.service"));
}

TEST_F(ServiceControlTest, RemoveStopsARunningServiceAndDeletesIt)
{
    RecordedSystemctl systemctl;
    ServiceInstallation installation{home(), "/usr/bin/hgserver2", "/var/lib/helmgate", systemctl.runner(),
                                     std::chrono::milliseconds(1)};
    // Nothing has been installed in this folder yet, so the removal has no unit to open.
    RemoveService(installation);
    EXPECT_EQ(messageBoxes().back(), "Helmgate Server v2.1: OpenService failed.");

    InstallService(installation);
    // Set after the installation, so that all three active answers are left for the removal; the
    // fourth question is answered as inactive.
    systemctl.activeLooks = 3; // running, then still stopping for two looks
    // The failed removal and the installation have already shown boxes, so the checks below index
    // from this count.
    const size_t before = messageBoxes().size();
    RemoveService(installation);
    const auto boxes = messageBoxes();
    ASSERT_EQ(boxes.size(), before + 2);
    EXPECT_EQ(boxes[before], "Helmgate Server v2.1: Helmgate service stopped.");
    EXPECT_EQ(boxes[before + 1], "Helmgate Server v2.1: Helmgate service removed.");
    EXPECT_FALSE(std::filesystem::exists(home() / "HGServer.service"));
}

TEST_F(ServiceControlTest, RemovingAStoppedServiceShowsOnlyTheRemoval)
{
    RecordedSystemctl systemctl;
    ServiceInstallation installation{home(), "/usr/bin/hgserver2", "/var/lib/helmgate", systemctl.runner()};
    InstallService(installation);
    const size_t before = messageBoxes().size();
    // activeLooks is still zero, so the first is-active question is answered with 3 and no box
    // about stopping may appear.
    RemoveService(installation);
    ASSERT_EQ(messageBoxes().size(), before + 1);
    EXPECT_EQ(messageBoxes().back(), "Helmgate Server v2.1: Helmgate service removed.");
}

} // namespace
