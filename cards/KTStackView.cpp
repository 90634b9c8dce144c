/*
 * Lays out, animates and takes swipes for a stack of reused cards. A render reads the item count
 * and reminders from the delegate and derives a card's place, size, opacity and input state from
 * its index. Wheel events drag the top card; on release it springs back or reports the decision
 * through the card. The complete, snooze and skip methods rotate the card vector and render again.
 * Two flags keep the steps apart: _shouldRespondToActions turns away actions and swipes during a
 * fly-out or skip, and _animating holds back renders until the running animated one ends.
 */
#include "cards/KTStackView.h"

#include "cards/KTStackViewCard.h"
#include "cards/KTStackViewDelegate.h"
#include "model/KTDispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/view/ViewAnimator.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTHelpers.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using platform::ui::AnimationContext;
using platform::ui::View;

// Two more than are shown, so a top card rotated to index 4 lands outside the visible places while
// a hidden card steps up to index 2.
constexpr unsigned kCardViews = 5;
constexpr unsigned kVisibleCards = 3;
constexpr double kStartingYOffset = 13;
constexpr double kVerticalStep = 10;
constexpr float kLargeVerticalStepFraction = 0.01f;
constexpr double kWidthStep = 12;
constexpr float kLargeWidthStepFraction = 0.015f;
// Resting opacity by index: 1, 0.6 and 0.2 for the three visible places. A fourth visible place
// would come out negative.
constexpr double kAlphaStep = 0.4;
constexpr double kSkippedCardAlpha = 0.8;
constexpr double kTopZPosition = 5;
constexpr double kFlyOutOffset = 1000;
constexpr double kSkipOffset = 200;
constexpr double kRenderDuration = 0.25;
constexpr double kFlyOutDuration = 0.35;
constexpr double kSkipDuration = 0.25;
constexpr double kRerenderDelay = 0.05;
constexpr double kSpringBackDuration = 0.35;

constexpr unsigned kSwipeStart = 20;
// Measured in swipe travel, which starts to count at kSwipeStart, so the brightening begins at 20
// / 40 = 0.5 and is full at 40.
constexpr double kBrighteningDistance = 40;
constexpr double kSkipThreshold = 140;
constexpr double kVerticalThreshold = 120;
constexpr unsigned kMinSkippableCount = 2;

constexpr double kWindowSideRoom = 80;
constexpr float kCardWidthFraction = 0.94f;
constexpr double kDefaultCardWidth = 301;
constexpr float kCardHeightFraction = 0.8f;
constexpr double kDefaultCardHeight = 360;
constexpr double kMaxCardHeight = 520;
constexpr double kLargeMaxCardHeight = 800;
constexpr double kMaxCardWidth = 400;
constexpr double kLargeMaxCardWidth = 576;
constexpr float kLargeCardAspect = 0.74f;
constexpr double kMinCardWidth = 260;
constexpr double kMinCardHeight = 340;

// The room left on the right for the calendar panel, once the stack is wide enough to share.
constexpr double kPanelMinStackWidth = 820;
constexpr float kPanelGapFraction = 0.025f;
constexpr double kPanelMaxGap = 60;
constexpr double kMidWindowWidth = 1200;
constexpr double kWideWindowWidth = 1400;
constexpr float kMidPanelFraction = 0.28f;
constexpr float kWidePanelFraction = 0.22f;
constexpr float kNarrowPanelFraction = 0.35f;
constexpr double kMinPanelWidth = 220;
constexpr double kMaxPanelWidth = 400;
constexpr double kPanelOffsetExtra = 10;

const QString kDisableActionsNotification =
    QStringLiteral("com.velmora.KTDisableCardControllerMenuActionsNotification");
const QString kEnableActionsNotification = QStringLiteral("com.velmora.KTEnableCardControllerMenuActionsNotification");

// Read afresh by each caller, so a changed layout mode takes effect at the next render.
bool isLargeLayout()
{
    return KTSettingsObject::sharedSettings().windowLayoutMode() == KTWindowLayoutModeExtraLarge;
}

} // namespace

KTStackView::KTStackView(QWidget* parent)
    : KTView(parent)
    , _wheelRecognizer([this](const platform::ui::ScrollEvent& event) { scrollWheel(event); })
{
    // The cards carry the accessibility.
    setAccessibilityHidden(true);
    setAccessibilityElement(false);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The notifications switch the same flag that the fly-out and skip animations use. The
    // registrations are kept as members alongside the view that their callbacks capture.
    _disableObserver = center.addObserver(kDisableActionsNotification, [this](const auto&) { _disableActions(); });
    _enableObserver = center.addObserver(kEnableActionsNotification, [this](const auto&) { _enableActions(); });
}

KTStackView::~KTStackView() = default;

KTStackViewDelegate* KTStackView::delegate() const
{
    // _delegate is a plain pointer, so the QPointer beside it decides whether it may still be
    // used. A delegate that is not a QObject leaves the QPointer null and reads as no delegate.
    return _delegateObject ? _delegate : nullptr;
}

void KTStackView::onSetDelegate(KTStackViewDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
    // The cards are made once and serve every later delegate.
    if (!this->delegate() || !_stackViews.empty()) {
        // Reached with no usable delegate, where the render returns at once and the cards stay as
        // they are, or with cards already built, where they take their content from the new
        // delegate.
        renderStackWithAnimation(false);
        return;
    }
    for (unsigned i = 0; i < kCardViews; ++i) {
        KTStackViewCard* card = delegate->viewForIndex(i);
        // Each later card lies beneath the earlier ones.
        addSubview(card->stackNode(), platform::ui::SubviewPosition::Below, nullptr);
        _stackViews.push_back(card);
        _setConstraintsForItem(*card);
    }
    renderStackWithAnimation(false);
}

// Creates a card's four constraints once. Later renders, swipes and fly-outs change only their
// constants, so this must run before the first render touches the card.
void KTStackView::_setConstraintsForItem(KTStackViewCard& card)
{
    View& view = card.stackNode();
    const QSizeF size = _cardSize();
    view.setCenterYConstraint(view.pin(platform::ui::Attribute::CenterY, *this));
    view.setCenterXConstraint(view.pin(platform::ui::Attribute::CenterX, *this));
    view.setWidthConstraint(view.pinWidth(size.width()));
    view.setHeightConstraint(view.pinHeight(size.height()));
}

void KTStackView::renderStackWithAnimation(bool animated)
{
    _renderStackWithAnimation(animated, false, {});
}

void KTStackView::layoutSubviews()
{
    KTView::layoutSubviews();
    // A new size re-renders at once; the render's own layout leaves the size alone.
    if (frame().size() != _renderedSize) {
        // Stored before rendering because an unanimated render lays out again: the nested call
        // must find the sizes equal or it would start another render. During an animated render
        // the request is queued, so the new size is still picked up.
        _renderedSize = frame().size();
        _renderStackWithAnimation(false, false, {});
    }
}

QSizeF KTStackView::_cardSize() const
{
    return cardSizeFor(KTHelpers::windowSize().width(), frame().height(), isLargeLayout());
}

// Scales, then caps, then applies the minimums. In the ordinary layout a 500 wide window and a 500
// high stack give ceil(420 * 0.94) = 395 by 400. The large layout also ties the width to the
// height: 1400 and 700 give a height of 560 and a width of ceil(0.74 * 560) = 415.
QSizeF KTStackView::cardSizeFor(double windowWidth, double height, bool large)
{
    double width =
        windowWidth == 0 ? kDefaultCardWidth : std::ceil(float(windowWidth - kWindowSideRoom) * kCardWidthFraction);
    double cardHeight = height == 0 ? kDefaultCardHeight : double(kCardHeightFraction * float(height));
    cardHeight = std::min(cardHeight, large ? kLargeMaxCardHeight : kMaxCardHeight);
    width = std::min(width, large ? kLargeMaxCardWidth : kMaxCardWidth);
    if (large) {
        width = std::min(width, double(std::ceil(kLargeCardAspect * float(cardHeight))));
    }
    // The minimums come last and win over the aspect ratio: a large layout 400 high gives 237 by
    // 320 before this line and 260 by 340 after it. They also catch windows narrower than the side
    // room, whose width comes out negative.
    return {std::ceil(std::max(width, kMinCardWidth)), std::ceil(std::max(cardHeight, kMinCardHeight))};
}

// For a width of 1010, a 1300 wide window gives ceil(0.35 * 1010) = 354, or 283 in the extra-large
// layout, and a 1500 wide window gives 223 in either. The limits are applied after the share.
double KTStackView::calendarPanelWidth(double width, double windowWidth, bool extraLargeLayout)
{
    float fraction = windowWidth >= kWideWindowWidth ? kWidePanelFraction : kNarrowPanelFraction;
    if (extraLargeLayout && windowWidth >= kMidWindowWidth && windowWidth < kWideWindowWidth) {
        fraction = kMidPanelFraction;
    }
    return std::min(std::max(double(std::ceil(fraction * float(width))), kMinPanelWidth), kMaxPanelWidth);
}

void KTStackView::setCalendarPanelShown(bool shown)
{
    if (shown == _calendarPanelShown) {
        return;
    }
    _calendarPanelShown = shown;
    _renderStackWithAnimation(false, false, {});
}

// How far the cards rest left of the centre, as a positive number that callers negate. Half of the
// panel and gap recentres the cards in the remaining room. For a 1010 wide stack in a 1500 wide
// window the panel is 223 and the gap 25, so the result is 124 + 10 = 134.
double KTStackView::_cardXOffset() const
{
    const double stackWidth = frame().width();
    if (!_calendarPanelShown || stackWidth < kPanelMinStackWidth) {
        return 0;
    }
    const double windowWidth = KTHelpers::windowSize().width();
    const double gap = std::floor(kPanelGapFraction * float(stackWidth));
    const double panel = calendarPanelWidth(stackWidth, windowWidth, isLargeLayout());
    return std::ceil((panel + std::min(gap, kPanelMaxGap)) / 2) + kPanelOffsetExtra;
}

// Applies the whole resting state from the current card order and the delegate's list, so callers
// rotate the cards first. With skipped set, the last card is the one just skipped and stays in
// sight while it moves back under the stack. Without a delegate nothing happens and the completion
// is not run.
void KTStackView::_renderStackWithAnimation(bool animated, bool skipped, Completion completion)
{
    KTStackViewDelegate* source = delegate();
    if (!source) {
        return;
    }
    // Several requests made during one animation collapse into a single catch-up render, but all
    // their completions are kept. The animated and skipped arguments are not kept.
    if (_animating) {
        // The list may have changed under the running animation: the cards
        // must show it once the animation is over.
        _renderPending = true;
        if (completion) {
            _pendingCompletions.push_back(std::move(completion));
        }
        return;
    }
    _animating = animated;
    const unsigned visible = std::min(source->numberOfItemsInStack(), kVisibleCards);
    const QSizeF cardSize = _cardSize();
    const double offset = _cardXOffset();
    const bool large = isLargeLayout();
    const double verticalStep =
        large ? std::floor(kLargeVerticalStepFraction * float(frame().height())) : kVerticalStep;
    const double widthStep = large ? std::floor(kLargeWidthStepFraction * float(frame().width())) : kWidthStep;
    const unsigned last = unsigned(_stackViews.size()) - 1;

    for (unsigned i = 0; i < _stackViews.size(); ++i) {
        KTStackViewCard* card = _stackViews[i];
        View& view = card->stackNode();
        QWidget* widget = view.hostWidget();
        if (i < visible) {
            widget->setHidden(false);
            // Content belongs to the place, not to the card: after a rotation the former second
            // card is given the reminder at index 0, whatever it held before.
            card->onSetReminder(source->reminderForObjectAtIndex(i));
        } else {
            widget->setHidden(!(skipped && i == last));
        }
        const bool front = i == 0;
        view.setAccessibilityEnabled(front);
        view.setAccessibilityElement(front);
        // Cards further back may be partly visible, but only the front one takes input and is
        // offered to accessibility.
        widget->setEnabled(front);
        view.setZPosition(kTopZPosition - i);
        card->setCompleteStatusWithPercentage(0);
        card->setSnoozeStatusWithPercentage(0);
        card->setSkipStatusWithPercentage(0);
        // Resting heights are 13, 23 and 33 below the centre in the ordinary layout. A skipped
        // card returns at 13 instead of the 53 its index would give, level with the front card it
        // passes behind.
        view.centerYConstraint()->setConstant(skipped && i == last ? kStartingYOffset
                                                                   : kStartingYOffset + i * verticalStep);
        view.centerXConstraint()->setConstant(-offset);
        // A 395 wide card gives widths of 395, 383 and 371 in the ordinary layout; the height is
        // the same for all places.
        view.widthConstraint()->setConstant(std::ceil(float(cardSize.width() - i * widthStep)));
        view.heightConstraint()->setConstant(cardSize.height());
    }

    AnimationContext::runAnimationGroup(
        [this, animated, skipped, visible, last](AnimationContext& context) {
            context.setDuration(animated ? kRenderDuration : 0);
            for (unsigned i = 0; i < _stackViews.size(); ++i) {
                double alpha = 0;
                if (i < visible) {
                    alpha = 1 - kAlphaStep * i;
                } else if (skipped && i == last) {
                    alpha = kSkippedCardAlpha;
                }
                _stackViews[i]->stackNode().animator().setAlpha(alpha);
            }
            // The constants were changed above without a layout, so laying out inside the group
            // makes the moves part of the animation. The unanimated case lays out in the
            // completion handler instead.
            if (animated) {
                layoutSubtreeIfNeeded();
            }
        },
        [self = QPointer<KTStackView>(this), animated, skipped, completion = std::move(completion)] {
            if (!self) {
                return;
            }
            // Cleared before the completion runs, so that a render requested from there starts
            // directly instead of being queued.
            self->_animating = false;
            auto& cards = self->_stackViews;
            // The skipped card had to stay visible for its way back; now that it is covered it
            // becomes an ordinary hidden spare.
            if (skipped) {
                View& lastView = cards.back()->stackNode();
                lastView.setAlpha(0);
                lastView.hostWidget()->setHidden(true);
            }
            // Clicks must reach the front card, whatever order the rotations left the widgets in.
            for (int i = int(cards.size()) - 2; i >= 0; --i) {
                self->addSubview(cards[i]->stackNode(), platform::ui::SubviewPosition::Above,
                                 &cards[i + 1]->stackNode());
            }
            if (!animated) {
                self->layoutSubtreeIfNeeded();
            }
            if (completion) {
                completion();
            }
            // The completion may have destroyed the view, hence the second check. Flag and list
            // are emptied before the new render, so requests made from then on collect separately.
            if (self && std::exchange(self->_renderPending, false)) {
                self->_renderStackWithAnimation(false, false,
                                                [completions = std::exchange(self->_pendingCompletions, {})] {
                                                    for (const Completion& pending : completions) {
                                                        pending();
                                                    }
                                                });
            }
        });
}

void KTStackView::completeTopCardWithCompletion(Completion completion)
{
    _animateTopStackItemWithVerticalOffset(-kFlyOutOffset, std::move(completion));
}

void KTStackView::snoozeTopCardWithCompletion(Completion completion)
{
    _animateTopStackItemWithVerticalOffset(kFlyOutOffset, std::move(completion));
}

// A negative offset flies the card up, a positive one down. The constant is absolute, so a card
// released in the middle of a swipe leaves from where it stands.
void KTStackView::_animateTopStackItemWithVerticalOffset(double offset, Completion completion)
{
    if (!_shouldRespondToActions || _stackViews.empty()) {
        return;
    }
    _shouldRespondToActions = false;
    KTStackViewCard* card = _stackViews.front();
    // Turns A B C D E into B C D E A at once, before anything moves. From here on the front of the
    // vector is the next card, and the leaving one is reached through the saved pointer.
    std::rotate(_stackViews.begin(), _stackViews.begin() + 1, _stackViews.end());
    QPointer<KTStackView> self(this);
    KTRunOnMainThread([self, card, offset] {
        if (!self) {
            return;
        }
        // Settles layout changes still waiting, so that the group below animates the fly-out
        // alone.
        self->layoutSubtreeIfNeeded();
        AnimationContext::runAnimationGroup(
            [self, card, offset](AnimationContext& context) {
                context.setDuration(kFlyOutDuration);
                View& view = card->stackNode();
                view.centerYConstraint()->setConstant(offset);
                view.centerXConstraint()->setConstant(0);
                view.animator().setAlpha(0);
                self->setNeedsLayout();
                self->layoutSubtreeIfNeeded();
            },
            [self] {
                if (self) {
                    self->_shouldRespondToActions = true;
                }
            });
    });
    // The rest of the stack starts to move up without waiting for the flight to end. By the
    // durations alone, the render's completion comes at about 0.05 + 0.25 = 0.30 seconds, before
    // the flight's end at 0.35 accepts actions again.
    KTRunOnMainThreadAfterDelay(
        [self, card, completion = std::move(completion)]() mutable {
            if (!self) {
                return;
            }
            card->stackNode().setZPosition(0);
            card->stackNode().hostWidget()->setHidden(true);
            self->_renderStackWithAnimation(true, false, std::move(completion));
        },
        kRerenderDelay);
}

void KTStackView::skipTopCard()
{
    KTStackViewDelegate* source = delegate();
    if (!_shouldRespondToActions || _stackViews.empty() || !source) {
        return;
    }
    _shouldRespondToActions = false;
    KTStackViewCard* card = _stackViews.front();
    std::rotate(_stackViews.begin(), _stackViews.begin() + 1, _stackViews.end());
    const double offset = _cardXOffset();
    // The card rests at -offset, so adding the offset gives its displacement, and a negative sum
    // means it was dragged left. It then goes on to the left; otherwise the delegate chooses. With
    // an offset of 134 the targets are -334 and 66, both 200 from rest.
    const bool standsLeft = card->stackNode().centerXConstraint()->constant() + offset < 0;
    const double target = source->shouldSkipLeft() || standsLeft ? -kSkipOffset - offset : kSkipOffset - offset;
    QPointer<KTStackView> self(this);
    KTRunOnMainThread([self, card, target] {
        if (!self) {
            return;
        }
        self->layoutSubtreeIfNeeded();
        AnimationContext::runAnimationGroup([self, card, target](AnimationContext& context) {
            context.setDuration(kSkipDuration);
            card->stackNode().centerXConstraint()->setConstant(target);
            self->setNeedsLayout();
            self->layoutSubtreeIfNeeded();
        });
    });
    KTRunOnMainThreadAfterDelay(
        [self, card] {
            if (!self) {
                return;
            }
            card->stackNode().setZPosition(0);
            // Actions are accepted again only when this render has finished. Its last step hides
            // whichever card is at the back, so another rotation before then would make it hide
            // the wrong one.
            self->_renderStackWithAnimation(true, true, [self] {
                if (self) {
                    self->_shouldRespondToActions = true;
                }
            });
        },
        kRerenderDelay);
}

void KTStackView::wheelEvent(QWheelEvent* event)
{
    _wheelRecognizer.handleWheelEvent(*event);
    event->accept();
}

void KTStackView::scrollWheel(const platform::ui::ScrollEvent& event)
{
    KTStackViewDelegate* source = delegate();
    // Also protects the swipe helpers, which take the front card unchecked: a usable delegate
    // means that the cards have been built.
    if (!_shouldRespondToActions || !source || !source->shouldRespondToScrollAndGestures()) {
        return;
    }
    const unsigned count = source->numberOfItemsInStack();
    if (count < 1) {
        return;
    }
    switch (event.phase()) {
    case platform::ui::ScrollPhase::Began:
        return;
    case platform::ui::ScrollPhase::Changed:
        _trackSwipe(event);
        return;
    case platform::ui::ScrollPhase::Ended:
    // An event without a phase is handled as the end of a swipe. With the card at rest both
    // distances are zero, so it just leads to the spring back.
    case platform::ui::ScrollPhase::None:
        _endSwipe(count);
        return;
    }
}

void KTStackView::_trackSwipe(const platform::ui::ScrollEvent& event)
{
    KTStackViewCard* card = _stackViews.front();
    View& view = card->stackNode();
    // Adds the larger axis of each event as travel, so moving back and forth counts twice, and
    // cuts the sum to whole points: 7 + 2.6 becomes 9. Movement before the start distance is not
    // made up later: with steps of 8 the card first moves at the third event, by 8.
    _gestureDistance = unsigned(double(_gestureDistance) +
                                std::max(std::abs(event.scrollingDeltaX()), std::abs(event.scrollingDeltaY())));
    if (_gestureDistance < kSwipeStart) {
        return;
    }
    // The card follows the fingers whichever way the user scrolls.
    const double sign = event.isDirectionInvertedFromDevice() ? 1 : -1;
    view.centerYConstraint()->setConstant(view.centerYConstraint()->constant() + event.scrollingDeltaY() * sign);
    view.centerXConstraint()->setConstant(view.centerXConstraint()->constant() + event.scrollingDeltaX() * sign);
    setNeedsLayout();
    layoutSubtreeIfNeeded();

    const double dy = view.centerYConstraint()->constant() - kStartingYOffset;
    const double cx = view.centerXConstraint()->constant();
    const double percentage = std::min(1.0, _gestureDistance / kBrighteningDistance);
    // Cards 1 and 2 exist even when the list is shorter; their widgets are then hidden, so the
    // change of opacity does not show.
    _updateCardAtIndex(1, percentage);
    _updateCardAtIndex(2, percentage);
    const double dx = std::abs(_cardXOffset() + cx);
    const double ady = std::abs(dy);
    // The axis with the larger displacement lights its own glow and clears the other two. The
    // value is the share of the release threshold and is not capped here: 210 sideways gives 1.5.
    // On an exact diagonal the glows stay as they were.
    if (dx > ady) {
        _setGlows(*card, 0, 0, dx / kSkipThreshold);
    } else if (ady > dx && dy > 0) {
        _setGlows(*card, 0, ady / kVerticalThreshold, 0);
    } else if (ady > dx && dy < 0) {
        _setGlows(*card, ady / kVerticalThreshold, 0, 0);
    }
}

// Decides by where the card stands at release, not by the travel. The comparisons are strict, so
// exactly 140 sideways or 120 up or down springs back, as does an exact diagonal. With 150
// sideways and 130 down the sideways axis wins: a skip with two reminders, a spring back with one.
void KTStackView::_endSwipe(unsigned count)
{
    KTStackViewCard* card = _stackViews.front();
    View& view = card->stackNode();
    const double dy = view.centerYConstraint()->constant() - kStartingYOffset;
    const double cx = view.centerXConstraint()->constant();
    _gestureDistance = 0;
    const double dx = std::abs(_cardXOffset() + cx);
    const double ady = std::abs(dy);
    if (dx > ady && count >= kMinSkippableCount && dx > kSkipThreshold) {
        // The card is left where it was released, since skipTopCard reads its side from there.
        card->sendSkipToDelegate();
    } else if (ady > dx && dy > 0 && ady > kVerticalThreshold) {
        card->sendSnoozeToDelegate();
    } else if (ady > dx && dy < 0 && ady > kVerticalThreshold) {
        card->sendCompleteToDelegate();
    } else {
        _restoreTopCard();
    }
}

// Undoes what _trackSwipe changed: the glows, the opacity of the two cards behind, and the top
// card's position, which returns to the same constants a render would give it.
void KTStackView::_restoreTopCard()
{
    KTStackViewCard* card = _stackViews.front();
    const double offset = _cardXOffset();
    QPointer<KTStackView> self(this);
    KTRunOnMainThread([self, card, offset] {
        if (!self) {
            return;
        }
        self->_setGlows(*card, 0, 0, 0);
        self->layoutSubtreeIfNeeded();
        AnimationContext::runAnimationGroup(
            [self, card, offset](AnimationContext& context) {
                context.setDuration(kSpringBackDuration);
                self->_updateCardAtIndex(1, 0);
                self->_updateCardAtIndex(2, 0);
                card->stackNode().centerYConstraint()->setConstant(kStartingYOffset);
                card->stackNode().centerXConstraint()->setConstant(-offset);
                self->setNeedsLayout();
                self->layoutSubtreeIfNeeded();
            },
            [self] {
                if (self) {
                    self->_shouldRespondToActions = true;
                }
            });
    });
}

void KTStackView::_updateCardAtIndex(unsigned index, double percentage)
{
    // From the card's own resting alpha towards that of the place in front of it.
    _stackViews[index]->stackNode().setAlpha(1 - kAlphaStep * index + kAlphaStep * percentage);
}

void KTStackView::_setGlows(KTStackViewCard& card, double complete, double snooze, double skip)
{
    card.setCompleteStatusWithPercentage(complete);
    card.setSnoozeStatusWithPercentage(snooze);
    card.setSkipStatusWithPercentage(skip);
}
