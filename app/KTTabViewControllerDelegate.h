#pragma once

class KTTabViewController;

// The owner of a tab container: the application delegate for the main
// window, the panel controller in menu-bar mode.
class KTTabViewControllerDelegate {
public:
    virtual ~KTTabViewControllerDelegate() = default;

    // Escape reached the tab container with no screen of its own to close.
    // Optional: nothing happens by default.
    virtual void shouldCloseWindowWithCardController(KTTabViewController& controller);
};
