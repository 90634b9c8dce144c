#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace platform::ui {

class Alert;

// Puts alerts in front of the user. One presenter is installed for the
// process: a real dialog unless a test installs its own. Main thread only.
class AlertPresenter {
public:
    virtual ~AlertPresenter();

    // Blocks until a button is chosen and returns its index. An alert without
    // buttons gets one titled "OK".
    virtual int runModal(const Alert& alert, QWidget* parent) = 0;
    // Returns at once; the completion gets the chosen index once, later, on the main thread.
    virtual void beginSheetModal(const Alert& alert, QWidget* window, std::function<void(int)> completion) = 0;

    static AlertPresenter& shared();
    // Replaces the installed presenter; null brings back the real dialog.
    static void install(std::unique_ptr<AlertPresenter> presenter);
};

} // namespace platform::ui
