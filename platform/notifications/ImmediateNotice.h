#pragma once

#include <QDBusConnection>
#include <QString>

namespace platform::notifications {

// One desktop notification sent at once, waiting for the notification server
// to take it: the last word of a program that is about to stop and will run
// no event loop again. Callable from any thread but one whose event loop the
// server itself needs.
class ImmediateNotice {
public:
    struct Content {
        QString applicationName;
        // A themed icon name or a file URI; empty for none.
        QString iconName;
        QString summary;
        QString body;
    };

    // Shows it through the server on the connection; false when no server
    // took it within a few seconds.
    static bool show(const QDBusConnection& connection, const Content& content);
    // The same on the session bus; false when there is none.
    static bool showOnSessionBus(const Content& content);
};

} // namespace platform::notifications
