/*
 * Drives a Qt position source and turns its signals into delegate calls and an access status
 * shared by the whole process. startUpdatingLocation obtains the source on first need, from the
 * factory or from geoclue, and keeps it for later starts. Fixes then arrive in positionUpdated and
 * errors in sourceFailed. Both report what they learn about access through
 * changeAuthorizationStatus, which stores it and walks the list of live managers, so a refusal met
 * by one manager is heard by the delegates of the others.
 */
#include "platform/location/LocationManager.h"

#include "platform/location/LocationManagerDelegate.h"
#include "platform/location/LocationSettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGeoPositionInfo>

#include <algorithm>
#include <vector>

namespace platform::location {

namespace {

const auto kPositionService = QStringLiteral("org.freedesktop.GeoClue2");
const auto kPositionPlugin = QStringLiteral("geoclue2");

// Managers enter in their constructor and leave in their destructor; the list does not own them.
std::vector<LocationManager*>& liveManagers()
{
    static std::vector<LocationManager*> managers;
    return managers;
}

LocationManager::SourceFactory& sourceFactory()
{
    static LocationManager::SourceFactory factory;
    return factory;
}

// QtPositioning's geoclue source waits without a word when the service is
// not on the system bus, so the bus is asked first.
bool desktopPositionServiceExists()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
    if (!names) {
        return false;
    }
    const QDBusReply<bool> running = names->isServiceRegistered(kPositionService);
    if (running.isValid() && running.value()) {
        return true;
    }
    // A service that is not running still counts if the bus can start it on demand.
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kPositionService);
}

QGeoPositionInfoSource* desktopSource(QObject* parent)
{
    return desktopPositionServiceExists() ? QGeoPositionInfoSource::createSource(kPositionPlugin, parent) : nullptr;
}

QString describe(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("access to the position was refused");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("the position service closed the connection");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QStringLiteral("no position in time");
    case QGeoPositionInfoSource::UnknownSourceError:
    case QGeoPositionInfoSource::NoError:
        break;
    }
    return QStringLiteral("the position service failed");
}

} // namespace

LocationManager::LocationManager()
{
    liveManagers().push_back(this);
}

LocationManager::~LocationManager()
{
    std::erase(liveManagers(), this);
}

AuthorizationStatus LocationManager::authorizationStatus()
{
    return LocationSettings::authorizationStatus();
}

void LocationManager::changeAuthorizationStatus(AuthorizationStatus status)
{
    // Every accepted fix reports Authorized, so this check keeps repeated fixes from telling the
    // delegates again.
    if (status == authorizationStatus()) {
        return;
    }
    // Stored before the delegates are told, so one that reads the status in its callback does so
    // after the write.
    LocationSettings::storeAuthorizationStatus(status);
    // A delegate may release a manager while hearing of the change.
    const std::vector<LocationManager*> managers = liveManagers();
    for (LocationManager* manager : managers) {
        // The copied list may hold a manager deleted by an earlier callback, so its pointer is
        // looked up in the live list before it is followed.
        const bool alive = std::find(liveManagers().begin(), liveManagers().end(), manager) != liveManagers().end();
        if (LocationManagerDelegate* receiver = alive ? manager->delegate() : nullptr) {
            receiver->didChangeAuthorizationStatus(*manager, status);
        }
    }
}

void LocationManager::setSourceFactory(SourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

LocationManagerDelegate* LocationManager::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void LocationManager::setDelegate(LocationManagerDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void LocationManager::startUpdatingLocation()
{
    if (_updating) {
        return;
    }
    if (!_source) {
        // Consulted only while the manager has no source: a factory set later does not replace a
        // source already made.
        const SourceFactory& factory = sourceFactory();
        _source = factory ? factory(this) : desktopSource(this);
        if (!_source) {
            // _updating is still false here, so a later start looks for a source again.
            changeAuthorizationStatus(AuthorizationStatus::Restricted);
            return;
        }
        connect(_source, &QGeoPositionInfoSource::positionUpdated, this, &LocationManager::positionUpdated);
        connect(_source, &QGeoPositionInfoSource::errorOccurred, this, &LocationManager::sourceFailed);
    }
    // Set before the source starts, because positionUpdated ignores fixes while it is false.
    _updating = true;
    _source->startUpdates();
}

void LocationManager::stopUpdatingLocation()
{
    if (!_updating) {
        return;
    }
    _updating = false;
    if (_source) {
        _source->stopUpdates();
    }
}

void LocationManager::positionUpdated(const QGeoPositionInfo& info)
{
    // Also drops a fix that arrives after a stop.
    if (!_updating || !info.isValid() || !info.coordinate().isValid()) {
        return;
    }
    Location fix{{info.coordinate().latitude(), info.coordinate().longitude()},
                 std::nullopt,
                 info.timestamp().toMSecsSinceEpoch()};
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    }
    // A fix is proof enough that the service lets us in.
    changeAuthorizationStatus(AuthorizationStatus::Authorized);
    // A fix of unknown accuracy passes. With a desired accuracy of 100, one of 150 is dropped,
    // though it has already set the status to authorized.
    if (_desiredAccuracy && fix.horizontalAccuracy && *fix.horizontalAccuracy > *_desiredAccuracy) {
        return;
    }
    // Measured from the last delivered fix, not the last received, so small steps add up: with a
    // filter of 50, fixes 20 and 40 metres away are dropped and one at 60 is delivered. The
    // default filter of 0 drops nothing, since no distance is below it.
    if (_location && _location->coordinate.distanceTo(fix.coordinate) < _distanceFilter) {
        return;
    }
    _location = fix;
    if (LocationManagerDelegate* receiver = delegate()) {
        receiver->didUpdateLocations(*this, {fix});
    }
}

void LocationManager::sourceFailed(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError) {
        return;
    }
    if (error == QGeoPositionInfoSource::AccessError) {
        // Stopped before the status changes, so a delegate hearing of it finds isUpdating() false.
        // A timeout takes neither branch: updates go on and the status stays, but the delegate
        // still gets the error.
        stopUpdatingLocation();
        changeAuthorizationStatus(AuthorizationStatus::Denied);
    } else if (error != QGeoPositionInfoSource::UpdateTimeoutError) {
        // No position service to ask.
        stopUpdatingLocation();
        changeAuthorizationStatus(AuthorizationStatus::Restricted);
    }
    if (LocationManagerDelegate* receiver = delegate()) {
        receiver->didFailWithError(*this, describe(error));
    }
}

} // namespace platform::location
