#pragma once

class KTBasePopoverViewController;

// The host of a popover (the card screen, the editor). The base popover
// controller never sends these; the popovers do.
class KTBasePopoverViewControllerDelegate {
public:
    virtual ~KTBasePopoverViewControllerDelegate() = default;

    // The popover asks its host for that content height, in points.
    virtual void setPopoverHeight(double height) = 0;
    // The popover asks to be closed. Optional: does nothing unless overridden.
    virtual void dismissPopoverController(KTBasePopoverViewController& controller);
};
