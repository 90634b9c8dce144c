#pragma once

#include <QWidget>

namespace platform::ui {

class Popover;

// The frameless window of a Popover: a popup for a transient one, a tool
// window otherwise. It turns the toolkit's closing of a popup (a click
// outside) and Escape into requests its popover may refuse.
class PopoverWindow : public QWidget {
    Q_OBJECT

public:
    PopoverWindow(Popover& popover, Qt::WindowFlags flags);

    // Hides the window without asking the popover.
    void dismiss();

    // Detaches the window from its popover, which is going away.
    void orphan() { _popover = nullptr; }
    // Whether a close or key event is being handled, when the window must not be deleted.
    bool isHandlingEvent() const { return _handlingEvent; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Popover* _popover;
    bool _dismissing = false;
    bool _handlingEvent = false;
};

} // namespace platform::ui
