#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/events/WheelGestureRecognizer.h"
#include "toolkit/KTView.h"

#include <QPointer>
#include <QSizeF>

#include <functional>
#include <vector>

class KTStackViewCard;
class KTStackViewDelegate;

// The card stack: five reusable cards, of which at most the front three show
// reminders, each further back lower, narrower and fainter. Completing,
// snoozing and skipping fly the top card out and rotate the cards. It reads
// the reminders through its delegate. Main thread only.
class KTStackView : public KTView {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    explicit KTStackView(QWidget* parent = nullptr);
    ~KTStackView() override;

    // Not owned; it must also be a QObject, and is dropped when that goes.
    // The first delegate builds the five cards (asking viewForIndex 0 to 4);
    // setting one renders without animation.
    void onSetDelegate(KTStackViewDelegate* delegate);
    KTStackViewDelegate* delegate() const;

    // The cards in stack order; index 0 is the top card.
    const std::vector<KTStackViewCard*>& stackViews() const { return _stackViews; }
    bool shouldRespondToActions() const { return _shouldRespondToActions; }
    // An animated render is under way; a render asked for meanwhile waits
    // and runs, without animation and with its completion, once it ends.
    bool isAnimating() const { return _animating; }

    void renderStackWithAnimation(bool animated);
    // Fly the top card up (complete) or down (snooze); the completion runs
    // once the remaining cards have moved into place. Dropped, completion
    // included, while actions are not accepted.
    void completeTopCardWithCompletion(Completion completion);
    void snoozeTopCardWithCompletion(Completion completion);
    // Slides the top card sideways and brings it back under the stack;
    // dropped while actions are not accepted.
    void skipTopCard();
    // Swipes of the top card: up past 120 points completes, down past 120
    // snoozes, sideways past 140 skips (with two reminders or more); the
    // decision goes to the top card's delegate. Anything less springs back.
    // Ignored while actions are not accepted, when the delegate declines
    // scrolling or the stack is empty.
    void scrollWheel(const platform::ui::ScrollEvent& event);
    // Travel summed over the current swipe.
    unsigned gestureDistance() const { return _gestureDistance; }

    // Whether the calendar panel stands beside the stack; only then do wide
    // stacks move their cards left to leave it room. Off at first; a change
    // re-renders without animation.
    void setCalendarPanelShown(bool shown);
    bool isCalendarPanelShown() const { return _calendarPanelShown; }

    // The width of the calendar panel beside the stack: a share of the
    // width it is taken from (0.35, 0.22 from 1400-point windows, 0.28 in an
    // extra-large layout from 1200 to under 1400), within 220 to 400 points.
    static double calendarPanelWidth(double width, double windowWidth, bool extraLargeLayout);
    // The top card's size for the window's width and the stack's height
    // (either 0: the default size), in the large layouts or not.
    static QSizeF cardSizeFor(double windowWidth, double height, bool large);

protected:
    // A new size of the stack view re-renders it without animation.
    void layoutSubviews() override;
    // Wheel events become swipes and are never passed on.
    void wheelEvent(QWheelEvent* event) override;

private:
    void _setConstraintsForItem(KTStackViewCard& card);
    void _renderStackWithAnimation(bool animated, bool skipped, Completion completion);
    void _animateTopStackItemWithVerticalOffset(double offset, Completion completion);
    void _trackSwipe(const platform::ui::ScrollEvent& event);
    void _endSwipe(unsigned count);
    void _restoreTopCard();
    void _updateCardAtIndex(unsigned index, double percentage);
    void _setGlows(KTStackViewCard& card, double complete, double snooze, double skip);
    QSizeF _cardSize() const;
    double _cardXOffset() const;
    void _disableActions() { _shouldRespondToActions = false; }
    void _enableActions() { _shouldRespondToActions = true; }

    KTStackViewDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    std::vector<KTStackViewCard*> _stackViews;
    bool _shouldRespondToActions = true;
    bool _calendarPanelShown = false;
    bool _animating = false;
    // Renders asked for during an animated one: caught up when it ends.
    bool _renderPending = false;
    std::vector<Completion> _pendingCompletions;
    unsigned _gestureDistance = 0;
    platform::ui::WheelGestureRecognizer _wheelRecognizer;
    QSizeF _renderedSize;
    platform::Registration _disableObserver;
    platform::Registration _enableObserver;
};
