#pragma once

class KTMenuBarWindowController;
class KTStatusItemView;

// The owner of the menu-bar panel: tells it where the status item stands.
class KTMenuBarWindowControllerDelegate {
public:
    virtual ~KTMenuBarWindowControllerDelegate() = default;

    // The status item view the panel drops down from; null when there is none.
    virtual KTStatusItemView* statusItemForMenuPopoverController(KTMenuBarWindowController& controller) = 0;
};
