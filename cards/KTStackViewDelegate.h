#pragma once

#include <memory>

class KTReminderObject;
class KTStackViewCard;

// The data source of a stack view (the card screen); asked on the main thread.
class KTStackViewDelegate {
public:
    virtual ~KTStackViewDelegate();

    virtual unsigned numberOfItemsInStack() = 0;
    // A new card for the slot, a widget without parent; the stack view takes it as its child and owns it.
    virtual KTStackViewCard* viewForIndex(unsigned index) = 0;
    // The reminder shown at that position, or null.
    virtual std::shared_ptr<KTReminderObject> reminderForObjectAtIndex(unsigned index) = 0;
    // NO makes the stack ignore scrolling.
    virtual bool shouldRespondToScrollAndGestures() = 0;
    // YES sends the next skipped card out to the left.
    virtual bool shouldSkipLeft() = 0;
};
