#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QString>

namespace platform {

// The application's tile in the desktop's dock or launcher: a badge with a
// count, announced with the launcher-entry D-Bus signal that docks and
// panels listen for. A plain object its owner keeps for the whole run.
// Every member may be called from any thread; the signal goes out on the
// calling thread (sending over a D-Bus connection is thread-safe).
class DockTile {
public:
    // Announces over the session bus, when the process has one.
    explicit DockTile(const QString& desktopFileName = {});
    // Announces over the given connection.
    DockTile(const QString& desktopFileName, const QDBusConnection& connection);

    // The desktop entry the dock knows the application by ("app.desktop");
    // setting it announces the badge again under the new name.
    void setDesktopFileName(const QString& desktopFileName);
    QString desktopFileName() const;

    // The badge text; empty means no badge. Docks show counts only: a label
    // that begins with digits is announced as that count, any other label as
    // no badge. Every set is announced (a dock started later learns the
    // badge at the next set); nothing is sent while no desktop file name is
    // set or there is no bus.
    void setBadgeLabel(const QString& label);
    QString badgeLabel() const;

    // The signal's object path and application URI for a desktop file name.
    static QString objectPath(const QString& desktopFileName);
    static QString applicationUri(const QString& desktopFileName);

private:
    void announce(const QString& desktopFileName, const QString& label) const;

    mutable QMutex _mutex;
    QDBusConnection _connection;
    QString _desktopFileName;
    QString _badgeLabel;
};

} // namespace platform
