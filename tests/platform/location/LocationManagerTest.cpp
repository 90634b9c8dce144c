#include "platform/location/LocationManager.h"
#include "platform/location/LocationManagerDelegate.h"
#include "platform/location/LocationSettings.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NmeaSentences.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using platform::location::AuthorizationStatus;
using platform::location::Location;
using platform::location::LocationManager;
using platform::location::LocationSettings;

// Sources read the sentences from a buffer, as a receiver on a serial line would send them.
class SimulatedSource {
public:
    // The factory captures this object, so it must outlive any start of a manager. The tests
    // declare it before their managers, which are then destroyed first.
    explicit SimulatedSource(QByteArray sentences)
        : _sentences(std::move(sentences))
    {
        LocationManager::setSourceFactory([this](QObject* parent) {
            auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
            // Each source gets its own buffer, as its child, so the buffer is freed with the
            // source and every new source reads from the first sentence.
            auto* buffer = new QBuffer(source);
            // The data has to be set before the buffer is opened, since QBuffer ignores setData()
            // on an open buffer.
            buffer->setData(_sentences);
            buffer->open(QIODevice::ReadOnly);
            source->setDevice(buffer);
            // Metres per unit of HDOP.
            source->setUserEquivalentRangeError(5);
            ++made;
            return source;
        });
    }
    // Without this the factory would keep a pointer to a destroyed object, and the next manager to
    // start would call through it.
    ~SimulatedSource() { LocationManager::setSourceFactory({}); }

    // Counts the sources handed out, so a test can tell that one start made just one.
    int made = 0;

private:
    QByteArray _sentences;
};

class RecordingDelegate : public QObject, public platform::location::LocationManagerDelegate {
public:
    // By default it stops the manager from inside the manager's own callback, so the manager has
    // to cope with being stopped while it is still delivering a fix.
    void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) override
    {
        fixes.insert(fixes.end(), locations.begin(), locations.end());
        if (stopAfterFirst) {
            manager.stopUpdatingLocation();
        }
    }
    void didFailWithError(LocationManager&, const QString& error) override { errors.append(error); }
    void didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override
    {
        statuses.push_back(status);
    }

    bool stopAfterFirst = true;
    std::vector<Location> fixes;
    QStringList errors;
    std::vector<AuthorizationStatus> statuses;
};

class LocationManagerTest : public ::testing::Test {
protected:
    // The stored status outlives a test and even the process. A leftover Authorized would mean
    // that a first fix changes nothing, and the tests that wait for a change would see none.
    // TearDown keeps this fixture's last status from reaching later tests.
    void SetUp() override { LocationSettings::storeAuthorizationStatus(AuthorizationStatus::NotDetermined); }
    void TearDown() override { LocationSettings::storeAuthorizationStatus(AuthorizationStatus::NotDetermined); }
};

TEST_F(LocationManagerTest, AFixAuthorizesAndReachesTheDelegateOnce)
{
    // The sentences are stamped one second apart, and simulation mode replays them at that pace,
    // so the second fix is still to come when the delegate stops at the first.
    SimulatedSource source(tests::nmeaFix(48.85342, 2.34880, "1.0", "101500.00") +
                           tests::nmeaFix(48.85508, 2.34880, "1.0", "101501.00"));
    LocationManager manager;
    RecordingDelegate delegate;
    RecordingDelegate bystander;
    // This manager is never started. It is here to show that a change of status reaches managers
    // that didn't cause it.
    LocationManager other;
    manager.setDelegate(&delegate);
    other.setDelegate(&bystander);
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);

    manager.startUpdatingLocation();
    ASSERT_TRUE(tests::runUntil([&] { return !delegate.fixes.empty(); }));
    // Waits past the one second gap, so a second fix would have arrived if stopping had no effect.
    tests::runFor(std::chrono::milliseconds(1500));
    ASSERT_EQ(delegate.fixes.size(), 1U);
    // NMEA sentences carry degrees and minutes with limited decimals, so the coordinate comes back
    // rounded. The tolerance is about one metre on the ground.
    EXPECT_NEAR(delegate.fixes[0].coordinate.latitude, 48.85342, 1e-5);
    EXPECT_NEAR(delegate.fixes[0].coordinate.longitude, 2.34880, 1e-5);
    // An HDOP of 1.0 with the range error of 5 set on the source gives 10 m, twice their product.
    EXPECT_EQ(delegate.fixes[0].horizontalAccuracy, 10.0);
    EXPECT_FALSE(manager.isUpdating());
    // Stopping ends the updates but keeps the last fix available.
    ASSERT_TRUE(manager.location());
    EXPECT_EQ(manager.location()->coordinate, delegate.fixes[0].coordinate);
    // Every manager hears of the change, once.
    EXPECT_EQ(delegate.statuses, std::vector{AuthorizationStatus::Authorized});
    EXPECT_EQ(bystander.statuses, std::vector{AuthorizationStatus::Authorized});
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Authorized);
    EXPECT_EQ(source.made, 1);
}

TEST_F(LocationManagerTest, FixesTooCoarseOrTooCloseAreDropped)
{
    // 1,500 m of uncertainty, then a good fix, then one 20 m from it.
    SimulatedSource source(tests::nmeaFix(52.52437, 13.41053, "300.0", "101500.00") +
                           tests::nmeaFix(52.52437, 13.41053, "1.0", "101501.00") +
                           tests::nmeaFix(52.52455, 13.41053, "1.0", "101502.00"));
    LocationManager manager;
    manager.setDesiredAccuracy(1000);
    // The third fix is 0.00018 degrees of latitude from the second, and at about 111 km per degree
    // that is 20 m, far below this filter. The first fix is refused earlier, by the accuracy
    // limit.
    manager.setDistanceFilter(1000);
    RecordingDelegate delegate;
    // The manager has to keep running, or stopping would hide the third fix and the filter would
    // go untested.
    delegate.stopAfterFirst = false;
    manager.setDelegate(&delegate);
    manager.startUpdatingLocation();
    ASSERT_TRUE(tests::runUntil([&] { return !delegate.fixes.empty(); }));
    tests::runFor(std::chrono::milliseconds(1500));
    ASSERT_EQ(delegate.fixes.size(), 1U);
    // An accuracy of 10 m shows that the fix kept isn't the coarse one that came first.
    EXPECT_EQ(delegate.fixes[0].horizontalAccuracy, 10.0);
}

TEST_F(LocationManagerTest, NoPositionSourceIsRestricted)
{
    LocationManager::setSourceFactory([](QObject*) { return nullptr; });
    LocationManager manager;
    RecordingDelegate delegate;
    manager.setDelegate(&delegate);
    // The event loop isn't run in this test, so the status has to be set, stored and announced
    // within this call.
    manager.startUpdatingLocation();
    LocationManager::setSourceFactory({});
    EXPECT_FALSE(manager.isUpdating());
    EXPECT_EQ(delegate.statuses, std::vector{AuthorizationStatus::Restricted});
    EXPECT_EQ(LocationSettings::authorizationStatus(), AuthorizationStatus::Restricted);
}

TEST_F(LocationManagerTest, WithoutThePositionServiceOnTheSystemBusAccessIsRestricted)
{
    // No system bus at all, so no geoclue to ask.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    // No factory is set, so the manager has to find a source by itself. The bus address must be
    // changed before it does, because Qt keeps its system bus connection once it has been opened.
    LocationManager manager;
    RecordingDelegate delegate;
    manager.setDelegate(&delegate);
    manager.startUpdatingLocation();
    EXPECT_FALSE(manager.isUpdating());
    EXPECT_EQ(delegate.statuses, std::vector{AuthorizationStatus::Restricted});
}

// The desktop's position service refusing access: no simulated receiver can
// refuse, so a source that reports what geoclue's plugin reports.
class RefusingSource : public QGeoPositionInfoSource {
public:
    RefusingSource(QGeoPositionInfoSource::Error error, QObject* parent)
        : QGeoPositionInfoSource(parent)
        , _error(error)
    {
    }
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return _error; }
    // The error is queued, so it arrives after startUpdates() has returned, as an answer from a
    // service would. With this object as the context, the pending call is dropped if the source is
    // destroyed first.
    void startUpdates() override
    {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT errorOccurred(_error); }, Qt::QueuedConnection);
    }
    void stopUpdates() override {}
    void requestUpdate(int) override {}

private:
    Error _error;
};

TEST_F(LocationManagerTest, ServiceErrorsSetTheStatus)
{
    // Only a refusal counts as Denied; a service that is closed or unknown makes access
    // Restricted. A timeout says nothing about permission, so it leaves the status alone and the
    // manager keeps updating, since a fix may still come.
    const std::vector<std::pair<QGeoPositionInfoSource::Error, AuthorizationStatus>> cases{
        {QGeoPositionInfoSource::AccessError, AuthorizationStatus::Denied},
        {QGeoPositionInfoSource::ClosedError, AuthorizationStatus::Restricted},
        {QGeoPositionInfoSource::UnknownSourceError, AuthorizationStatus::Restricted},
        {QGeoPositionInfoSource::UpdateTimeoutError, AuthorizationStatus::NotDetermined},
    };
    for (const auto& [error, status] : cases) {
        // The status from the previous case is still stored, and it would make the timeout case,
        // which expects no change, fail.
        LocationSettings::storeAuthorizationStatus(AuthorizationStatus::NotDetermined);
        LocationManager::setSourceFactory(
            [error = error](QObject* parent) { return new RefusingSource(error, parent); });
        LocationManager manager;
        RecordingDelegate delegate;
        manager.setDelegate(&delegate);
        manager.startUpdatingLocation();
        // Waits for the error, not for a status, because the timeout case never changes the
        // status.
        ASSERT_TRUE(tests::runUntil([&] { return !delegate.errors.isEmpty(); }));
        EXPECT_EQ(LocationManager::authorizationStatus(), status) << error;
        EXPECT_EQ(manager.isUpdating(), error == QGeoPositionInfoSource::UpdateTimeoutError) << error;
        EXPECT_FALSE(manager.location());
    }
    LocationManager::setSourceFactory({});
}

TEST_F(LocationManagerTest, TheStatusIsKeptInTheSettings)
{
    // An absent value removes the key, which is the state before anyone has been asked. Text that
    // isn't recognised differs from that: it reads as Denied.
    const std::vector<std::pair<std::optional<QString>, AuthorizationStatus>> cases{
        {std::nullopt, AuthorizationStatus::NotDetermined},
        {QStringLiteral("authorized"), AuthorizationStatus::Authorized},
        {QStringLiteral("restricted"), AuthorizationStatus::Restricted},
        {QStringLiteral("denied"), AuthorizationStatus::Denied},
        // A damaged setting never grants access.
        {QStringLiteral("yes please"), AuthorizationStatus::Denied},
    };
    // Writes the text under the settings' own key, past LocationSettings, so this loop tests
    // reading alone. It also shows that the status is read afresh on each call, not remembered.
    platform::UserDefaults defaults(QStringLiteral("location"));
    for (const auto& [text, status] : cases) {
        defaults.setString(text, QStringLiteral("LocationAuthorization"));
        EXPECT_EQ(LocationSettings::authorizationStatus(), status) << text.value_or(QString()).toStdString();
    }
    // NotDetermined comes second so that it has to replace a stored Authorized, not just be the
    // answer when nothing is stored.
    for (const AuthorizationStatus status : {AuthorizationStatus::Authorized, AuthorizationStatus::NotDetermined}) {
        ASSERT_TRUE(LocationSettings::storeAuthorizationStatus(status));
        EXPECT_EQ(LocationSettings::authorizationStatus(), status);
    }
}

TEST(LocationSettingsTest, OpensTheDesktopsLocationPanelWhereThereIsOne)
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    // PATH now holds one empty directory, so no settings program can be found, whatever the
    // machine has installed.
    qputenv("PATH", bin.path().toLocal8Bit());
    EXPECT_FALSE(LocationSettings::openSystemLocationSettings());

    const QString marker = bin.filePath(QStringLiteral("opened"));
    QFile program(bin.filePath(QStringLiteral("gnome-control-center")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script writes its arguments to the marker file. It needs nothing from the narrowed PATH,
    // since the shell is given by its full path and echo is built into it. The quotes keep a path
    // with spaces whole.
    program.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
    // Closing flushes the script to disk, and a file still open for writing may be refused when it
    // is run.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(LocationSettings::openSystemLocationSettings());
    // Restored as soon as the program has been started, before an assertion that can leave the
    // test early.
    qputenv("PATH", path);
    // The shell creates the file before echo writes to it, so its existence alone could mean that
    // it is still empty.
    ASSERT_TRUE(tests::runUntil([&] { return QFile::exists(marker) && QFile(marker).size() > 0; }));
    QFile opened(marker);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll().trimmed(), QByteArray("location"));
}

} // namespace
