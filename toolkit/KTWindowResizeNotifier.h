#pragma once

#include <QString>

// Posted on the default notification centre, on the main thread, after a
// top-level window's size changed; object: the window, as a QWidget*.
inline const QString KTWindowDidResizeNotification = QStringLiteral("NSWindowDidResizeNotification");

// Turns the toolkit's resize events of top-level windows into
// KTWindowDidResizeNotification, for every window of the application.
class KTWindowResizeNotifier {
public:
    KTWindowResizeNotifier() = delete;

    // Starts posting, once per application object; later calls do nothing.
    // Main thread only, with the application object made.
    static void install();
};
