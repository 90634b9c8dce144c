#pragma once

class KTButton;
class QMouseEvent;

// What a KTButton tells its delegate. Both methods are optional.
class KTButtonDelegate {
public:
    virtual ~KTButtonDelegate() = default;

    // After the button has handled a press of the left button to its end
    // (its action sent when released inside), with the press event.
    virtual void didMouseClick(KTButton& button, QMouseEvent& event);
    // On a release of the right button, in place of the button's own
    // handling. A delegate that leaves this one as it is, or ignores the
    // event, gets the button's own handling: the event goes on to the parent.
    virtual void didRightClick(KTButton& button, QMouseEvent& event);
};
