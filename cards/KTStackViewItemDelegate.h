#pragma once

class KTButton;
class KTStackViewItem;
class QMouseEvent;

// The receiver of a stack card's buttons (the card screen). The four
// top-card messages carry no reminder: they act on whatever card is on top,
// the only enabled one. Sent on the main thread.
class KTStackViewItemDelegate {
public:
    virtual ~KTStackViewItemDelegate();

    virtual void shouldSkipTopCard() = 0;
    virtual void shouldCompleteTopCard() = 0;
    virtual void shouldSnoozeTopCard() = 0;
    virtual void shouldEditTopCard() = 0;
    // The snooze button was right-clicked.
    virtual void shouldShowSnoozeForCell(KTStackViewItem& cell, KTButton& snoozeButton, QMouseEvent& event) = 0;
};
