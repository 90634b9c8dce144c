#pragma once

#include "platform/location/AuthorizationStatus.h"
#include "platform/location/Location.h"

#include <QGeoPositionInfoSource>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QGeoPositionInfo;

namespace platform::location {

class LocationManagerDelegate;

// The user's position from the desktop's position service (geoclue on the
// system bus, through QtPositioning), and what the service answered about
// access. Starting updates asks the system: no service on the bus, no
// source, or a source that cannot reach its service, makes the status
// restricted; a refusal denied; a fix authorized. The status is kept in LocationSettings, and
// every change reaches the delegate of every manager alive.
//
// Fixes less accurate than desiredAccuracy are dropped, as are fixes
// closer than distanceFilter to the last one delivered. Main thread only.
class LocationManager : public QObject {
    Q_OBJECT

public:
    // Makes the position source for a manager, parented to it; null when there is none.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    LocationManager();
    ~LocationManager() override;

    // The status the system last answered (LocationSettings).
    static AuthorizationStatus authorizationStatus();
    // Records a new status and tells every manager's delegate when it changed.
    static void changeAuthorizationStatus(AuthorizationStatus status);
    // Sources from the factory instead of the desktop's (tests, a simulated
    // NMEA source); an empty factory restores the desktop's.
    static void setSourceFactory(SourceFactory factory);

    // Not owned; must be a QObject too: it is dropped when that goes.
    LocationManagerDelegate* delegate() const;
    void setDelegate(LocationManagerDelegate* delegate);

    // Metres; fixes whose known accuracy is worse are dropped. Any accuracy by default.
    std::optional<double> desiredAccuracy() const { return _desiredAccuracy; }
    void setDesiredAccuracy(std::optional<double> metres) { _desiredAccuracy = metres; }
    // Metres; none by default.
    double distanceFilter() const { return _distanceFilter; }
    void setDistanceFilter(double metres) { _distanceFilter = metres; }

    // The last fix delivered, kept across stops.
    const std::optional<Location>& location() const { return _location; }

    // Asks the source for fixes until stopped.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return _updating; }

private:
    void positionUpdated(const QGeoPositionInfo& info);
    void sourceFailed(QGeoPositionInfoSource::Error error);

    LocationManagerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    std::optional<double> _desiredAccuracy;
    double _distanceFilter = 0;
    std::optional<Location> _location;
    QPointer<QGeoPositionInfoSource> _source;
    bool _updating = false;
};

} // namespace platform::location
