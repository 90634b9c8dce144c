#pragma once

#include "platform/ui/view/View.h"

#include <memory>

class KTReminderObject;

// What the stack view asks of each of its cards: a widget carrying a view
// node that shows one reminder and lights a glow per swipe direction. The
// stack view positions, fades, stacks, enables and hides the card itself.
class KTStackViewCard {
public:
    virtual ~KTStackViewCard();

    // The card's node; its host widget is the card.
    virtual platform::ui::View& stackNode() = 0;
    // Shows the reminder; null keeps the last content.
    virtual void onSetReminder(const std::shared_ptr<KTReminderObject>& reminder) = 0;
    // Glow alphas, a fraction each, handed on unclamped; exactly 0 hides the glow.
    virtual void setCompleteStatusWithPercentage(double percentage) = 0;
    virtual void setSnoozeStatusWithPercentage(double percentage) = 0;
    virtual void setSkipStatusWithPercentage(double percentage) = 0;
    // A finished swipe asks the card's own delegate, as the card's buttons
    // do, to complete, snooze or skip the top card.
    virtual void sendCompleteToDelegate() = 0;
    virtual void sendSnoozeToDelegate() = 0;
    virtual void sendSkipToDelegate() = 0;
};
