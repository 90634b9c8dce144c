#pragma once

class KTBaseViewController;

// The owner that closes a screen (the tab container). The base controller
// never sends this; a screen sends it to its delegate when it is done.
class KTBaseViewControllerDelegate {
public:
    virtual ~KTBaseViewControllerDelegate() = default;

    // The screen asks to be closed.
    virtual void didDismissController(KTBaseViewController& controller) = 0;
};
