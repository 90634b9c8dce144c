#pragma once

#include "platform/ui/popover/AlertPresenter.h"

class QMessageBox;

namespace platform::ui {

// Presents alerts as the toolkit's message box: the buttons in the order
// added, the first as the default button, the cancel button on Escape. A
// sheet is a window-modal box on the window.
class DialogAlertPresenter : public AlertPresenter {
public:
    int runModal(const Alert& alert, QWidget* parent) override;
    void beginSheetModal(const Alert& alert, QWidget* window, std::function<void(int)> completion) override;

    // The box an alert is shown in, not yet shown; owned by the caller.
    static QMessageBox* makeBox(const Alert& alert, QWidget* parent);
    // The index of the button the box was answered with.
    static int chosenIndex(const QMessageBox& box);
};

} // namespace platform::ui
