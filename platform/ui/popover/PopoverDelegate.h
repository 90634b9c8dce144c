#pragma once

namespace platform::ui {

class Popover;

// What a popover tells its owner, and the one question it asks. Every hook is
// optional; each runs on the main thread. The owner may destroy the popover
// from popoverDidClose.
class PopoverDelegate {
public:
    virtual ~PopoverDelegate();

    // Asked before a close the popover did not get from close(): a click
    // outside, Escape, performClose(). Returning false keeps it open.
    virtual bool popoverShouldClose(Popover& popover);
    virtual void popoverWillShow(Popover& popover);
    virtual void popoverDidShow(Popover& popover);
    virtual void popoverWillClose(Popover& popover);
    virtual void popoverDidClose(Popover& popover);
};

} // namespace platform::ui
