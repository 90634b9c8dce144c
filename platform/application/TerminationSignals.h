#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM and SIGINT, which the desktop session sends as the user logs
// out, into an ordinary end of the event loop, so that what a program does
// as it ends (saving, handing work over) is done then too. One per process,
// made on the main thread once the application object exists; the signals'
// default handling returns when it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    static void handle(int signal);
    void quit();

    std::unique_ptr<QSocketNotifier> _notifier;
};

} // namespace platform
