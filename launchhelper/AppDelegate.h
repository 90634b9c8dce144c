#pragma once

// The login helper's application delegate: starts the main application, whose
// bundle encloses the helper's own, and ends the helper. Holds no state.
class AppDelegate {
public:
    // Runs on the main thread once the event loop has started: tries the
    // application's executable, then its bundle, logs the outcome and asks the
    // application to quit whatever the outcome.
    void applicationDidFinishLaunching();

    // Runs on the main thread as the event loop ends.
    void applicationWillTerminate();
};
