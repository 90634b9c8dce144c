#pragma once

#include <QString>

namespace platform {

// Posted on the default notification centre by the application layer, on the
// main thread, with no object.
inline const QString ApplicationDidBecomeActiveNotification =
    QStringLiteral("platform.ApplicationDidBecomeActiveNotification");
inline const QString ApplicationWillResignActiveNotification =
    QStringLiteral("platform.ApplicationWillResignActiveNotification");

} // namespace platform
