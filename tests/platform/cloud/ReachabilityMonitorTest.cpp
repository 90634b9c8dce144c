// The reachability monitor looks at the server itself: the embedded one is
// reachable unless the fault injector takes the network down, a PostgreSQL
// one while it runs. It reports changes only, at its interval.
#include "platform/cloud/ReachabilityMonitor.h"

#include "tests/platform/cloud/CloudDevice.h"
#include "tests/platform/cloud/CloudServer.h"
#include "tests/platform/cloud/PostgresCloudServer.h"
#include "tests/support/ManualClockScope.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

constexpr std::chrono::milliseconds kInterval{5000};
constexpr int kLooksForAChange = 3;

class ReachabilityMonitorTest : public ::testing::TestWithParam<CloudServer::Kind> {
protected:
    ReachabilityMonitorTest()
        : server(CloudServer::start(GetParam()))
        , device(server->open(QStringLiteral("alice"), QStringLiteral("laptop")))
        , monitor(ReachabilityMonitor::make(device.container().shared_from_this(), kInterval))
    {
        monitor->setReachableBlock([this](ReachabilityMonitor& reporting) {
            reports << QStringLiteral("reachable %1").arg(static_cast<int>(reporting.currentReachabilityStatus()));
        });
        monitor->setUnreachableBlock([this](ReachabilityMonitor&) { reports << QStringLiteral("unreachable"); });
    }

    // Takes the server away and back: the embedded one as a user's network
    // would, the PostgreSQL one stopped and started again on its socket.
    void setServerDown(bool down)
    {
        if (server->kind() == CloudServer::Kind::Embedded) {
            device.faults().setNetworkDown(down);
            return;
        }
        QString error;
        auto& postgres = static_cast<PostgresCloudServer&>(*server).server();
        ASSERT_TRUE(down ? postgres.stop(&error) : postgres.restart(&error)) << error.toStdString();
    }
    void waitOneInterval() { device.scheduler().advance(clockScope.clock(), kInterval); }
    // A connection to a PostgreSQL server learns of its loss, and of its
    // return, at the request after: a change shows within a few looks.
    void waitForReports(qsizetype count)
    {
        for (int look = 0; look < kLooksForAChange && reports.size() < count; ++look) {
            waitOneInterval();
        }
    }

    ManualClockScope clockScope{1'766'000'000'000};
    std::unique_ptr<CloudServer> server;
    CloudDevice device;
    std::shared_ptr<ReachabilityMonitor> monitor;
    QStringList reports;
};

TEST_P(ReachabilityMonitorTest, ReportsEachChangeOfTheServersReachability)
{
    EXPECT_EQ(monitor->currentReachabilityStatus(), ReachabilityMonitor::Status::NotReachable)
        << "nothing is known before the first look";
    monitor->startNotifier();
    device.scheduler().runUntilIdle();
    EXPECT_EQ(reports, QStringList{QStringLiteral("reachable 2")});
    EXPECT_EQ(monitor->currentReachabilityStatus(), ReachabilityMonitor::Status::ReachableViaWiFi);

    // Looks that find the same say nothing.
    waitOneInterval();
    waitOneInterval();
    EXPECT_EQ(reports.size(), 1);

    setServerDown(true);
    waitForReports(2);
    EXPECT_EQ(reports.last(), QStringLiteral("unreachable"));
    EXPECT_EQ(monitor->currentReachabilityStatus(), ReachabilityMonitor::Status::NotReachable);
    waitOneInterval();
    EXPECT_EQ(reports.size(), 2);

    setServerDown(false);
    waitForReports(3);
    EXPECT_EQ(reports, (QStringList{QStringLiteral("reachable 2"), QStringLiteral("unreachable"),
                                    QStringLiteral("reachable 2")}));
}

TEST_P(ReachabilityMonitorTest, AMonitorGoneLooksNoMore)
{
    monitor->startNotifier();
    device.scheduler().runUntilIdle();
    monitor.reset();
    setServerDown(true);
    waitOneInterval();
    waitOneInterval();
    EXPECT_EQ(reports, QStringList{QStringLiteral("reachable 2")});
    EXPECT_EQ(device.scheduler().runUntilIdle(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, ReachabilityMonitorTest, ::testing::Values(TARN_CLOUD_TEST_SERVER),
                         [](const auto& info) { return CloudServer::kindName(info.param).toStdString(); });

} // namespace
} // namespace tests::cloud
