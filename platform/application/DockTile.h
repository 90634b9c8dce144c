#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform {

// The application's tile in the desktop's dock or launcher: a badge with a
// count, announced with the launcher-entry D-Bus signal that docks and
// panels listen for. A plain object its owner keeps for the whole run.
// Main thread only.
class DockTile {
public:
    // Announces over the session bus, when the process has one.
    explicit DockTile(const QString& desktopFileName = {});
    // Announces over the given connection.
    DockTile(const QString& desktopFileName, const QDBusConnection& connection);

    // The badge text; empty means no badge. Docks show counts only: a label
    // that begins with digits is announced as that count, any other label as
    // no badge. Every set is announced (a dock started later learns the
    // badge at the next set); nothing is sent without a desktop file name
    // (the entry the dock knows the application by, "app.desktop") or a bus.
    void setBadgeLabel(const QString& label);
    QString badgeLabel() const { return _badgeLabel; }

private:
    // The signal's object path and application URI for a desktop file name.
    static QString objectPath(const QString& desktopFileName);
    static QString applicationUri(const QString& desktopFileName);
    void announce() const;

    QDBusConnection _connection;
    QString _desktopFileName;
    QString _badgeLabel;
};

} // namespace platform
