/*
 * Runs the tour as a chain of card transitions driven by button presses, then as a short timeline
 * with no input. The cards are stacked at the same centre, and a press on one names the next to
 * bring in through the shared transition method. The account check runs alongside and leaves a
 * flag that is read when the iCloud card is prepared. Finishing that card saves the sync choice,
 * starts the last transition and queues the timed steps that show the title, hide it and end the
 * tour.
 */
#include "preferences/KTTourViewController.h"

#include "model/KTDispatch.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTGradientView.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Attribute;
using platform::ui::View;

constexpr double kCardWidth = 350;
constexpr double kCardMinimumHeight = 380;
// The minimum height takes over below a container height of 475, since 0.8 * 475 = 380.
constexpr double kCardHeightFraction = 0.8;
constexpr double kClosingTitleRaise = 12;
constexpr double kClosingTitleFontSize = 26;
constexpr double kLowPriority = 250;
// A card that leaves sinks this far below the centre while it fades.
constexpr double kOutgoingCardDrop = 300;
constexpr double kTransitionDuration = 0.35;
// The closing title's timeline, from the start of the last transition.
constexpr double kTitleFadeInDelay = 0.6;
// The title fades in from 0.6 s to 2.0 s and holds until 2.8 s. Its fade-out would end at 3.5 s,
// so the dismissal at 3.2 s comes 0.3 s before that.
constexpr double kTitleFadeInDuration = 1.4;
constexpr double kTitleFadeOutDelay = 2.8;
constexpr double kTitleFadeOutDuration = 0.7;
constexpr double kDismissDelay = 3.2;
// How often the timeline looks at the clock while it has steps to run: one frame.
constexpr int kTimelineTickMilliseconds = 16;
constexpr double kMillisecondsPerSecond = 1000;

template <typename Card>
QPointer<Card> addCard(KTGradientView& container, KTBasePermissionsViewDelegate& delegate, bool hidden)
{
    // release() gives up ownership here, and the card is then placed in the container. The
    // QPointer that is returned only watches the card and turns null when it is deleted.
    Card* card = KTBasePermissionsView::make<Card>().release();
    card->setDelegate(&delegate);
    card->setHidden(hidden);
    if (hidden) {
        // A hidden card also starts transparent, in line with the fade from 0 to 1 that later
        // brings it in.
        card->setAlpha(0);
    }
    container.addSubview(*card);
    return card;
}

} // namespace

KTTourViewController::KTTourViewController(std::shared_ptr<KTCloudKitManaging> cloudManager, KTSettingsObject& settings,
                                           KTUserDefaults& defaults)
    : _cloudManager(std::move(cloudManager))
    , _settings(settings)
    , _defaults(defaults)
{
    // Only the interval is set here; the timer stays idle until _runAfter queues a first step.
    _timelineTimer.setInterval(kTimelineTickMilliseconds);
    connect(&_timelineTimer, &QTimer::timeout, this, &KTTourViewController::_advanceTimeline);
}

KTTourViewController::~KTTourViewController() = default;

void KTTourViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // The answer may come after the controller is gone, so the callback holds a QPointer and tests
    // it only once it runs on the main thread. Until then the flag stays false, which counts as no
    // account.
    _cloudManager->accountStatus([weakSelf = QPointer<KTTourViewController>(this)](
                                     KTCloudKitAccountStatus status, const std::optional<KTCloudKitError>& error) {
        // An error counts as no access.
        const bool available = status == KTCloudKitAccountStatus::Available && !error;
        KTRunOnMainThread([weakSelf, available] {
            if (weakSelf) {
                weakSelf->_hasiCloudAccess = available;
            }
        });
    });
}

void KTTourViewController::prepareViews()
{
    KTBaseViewController::prepareViews();
    KTGradientView& container = *this->container();

    _welcomeField = new KTTextField;
    KTColor::setTextColor(*_welcomeField, Qt::white);
    _welcomeField->setText(platform::Localized(QStringLiteral("Tour_Completed_Title")));
    _welcomeField->setFont(KTFont::appFontOfSize(kClosingTitleFontSize, KTFontWeightLight));
    _welcomeField->setAlignment(Qt::AlignCenter);
    // The title stays transparent until the timeline fades it in, even though the last transition
    // unhides it earlier.
    _welcomeField->setAlpha(0);
    container.addSubview(*_welcomeField);

    // Later ones lie on top: the welcome card first in sight.
    _icloudView = addCard<KTiCloudTourView>(container, *this, true);
    _tackleStressView = addCard<KTTackleStressView>(container, *this, true);
    _gtdView = addCard<KTGTDView>(container, *this, true);
    _welcomeView = addCard<KTWelcomeView>(container, *this, false);
}

// Needs the views from prepareViews, because the title and the cards are used here without a null
// check.
void KTTourViewController::setConstraints()
{
    KTBaseViewController::setConstraints();
    View& container = *this->container();
    for (View* card : std::initializer_list<View*>{_welcomeView, _gtdView, _tackleStressView, _icloudView}) {
        card->pinWidth(kCardWidth);
        // The height and centre constraints are stored on the card because they change later: a
        // window resize sets the height, and a transition moves the leaving card through the
        // centre constraint.
        card->setHeightConstraint(card->pinHeight(kCardMinimumHeight));
        card->pin(Attribute::CenterX, container);
        card->setCenterYConstraint(card->pin(Attribute::CenterY, container));
    }
    View& title = *_welcomeField;
    title.pin(Attribute::Width, container);
    title.pin(Attribute::CenterX, container);
    title.pin(Attribute::CenterY, container, -kClosingTitleRaise);
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        // With both priorities low, the text's own size gives way to the width pinned to the
        // container.
        title.setContentCompressionResistancePriority(kLowPriority, orientation);
        title.setContentHuggingPriority(kLowPriority, orientation);
    }
}

void KTTourViewController::customizeViews()
{
    KTBaseViewController::customizeViews();
    leftButton()->hide();
    rightButton()->hide();
    controllerTitle()->hide();
    toolbarBorder()->hide();
}

void KTTourViewController::animateContentInWithAnimation(bool animated)
{
    KTBaseViewController::animateContentInWithAnimation(animated);
    if (_welcomeView) {
        _welcomeView->layoutSubtreeIfNeeded();
    }
    // Sizes the cards for the container as it is now, without waiting for a first resize.
    updateViewsForWindowResize();
}

void KTTourViewController::updateViewsForWindowResize()
{
    KTBaseViewController::updateViewsForWindowResize();
    // A container 601 high gives 480.8, rounded up to 481. One 400 high gives 320, which is raised
    // to 380 below. Without a container the height is 0, so the minimum applies as well.
    const double height = container() ? std::ceil(static_cast<float>(kCardHeightFraction * container()->height())) : 0;
    KTRunOnMainThread([weakSelf = QPointer<KTTourViewController>(this), height] {
        if (!weakSelf) {
            return;
        }
        for (View* card : std::initializer_list<View*>{weakSelf->_welcomeView, weakSelf->_gtdView,
                                                       weakSelf->_tackleStressView, weakSelf->_icloudView}) {
            // Cards may be missing, or not yet have a height constraint, when a resize comes
            // before setConstraints.
            if (card && card->heightConstraint()) {
                card->heightConstraint()->setConstant(std::max(height, kCardMinimumHeight));
            }
        }
    });
}

// Tells the cards apart by address and moves on by one. The card that was pressed decides the
// step, not a stored position, so pressing a leaving card again restarts the same transition.
void KTTourViewController::requestAccessWithView(KTBasePermissionsView& view)
{
    if (&view == _welcomeView.data()) {
        _animateInView(*_gtdView, *_welcomeView, false);
    } else if (&view == _gtdView.data()) {
        _animateInView(*_tackleStressView, *_gtdView, false);
    } else if (&view == _tackleStressView.data()) {
        // Must come before the transition, so that the card already has its final texts and
        // buttons when it appears.
        _configureiCloudView();
        _animateInView(*_icloudView, *_tackleStressView, false);
    } else if (&view == _icloudView.data()) {
        // Without an account the card only offered to go on: sync stays off.
        _finishWithCloudKit(_offersCloudKit);
    }
}

void KTTourViewController::requestAccessDismissedWithView(KTBasePermissionsView& view)
{
    // Declining matters only on the iCloud card; a dismissal from another card is ignored.
    if (&view == _icloudView.data()) {
        _finishWithCloudKit(false);
    }
}

void KTTourViewController::_configureiCloudView()
{
    // Keeps the answer that the card is built on. _finishWithCloudKit gets this copy and not the
    // live flag, so an account answer that arrives while the card is on screen cannot turn a plain
    // "go on" into switching sync on.
    _offersCloudKit = _hasiCloudAccess;
    _icloudView->onSetShowDismissButton(_offersCloudKit);
    if (!_offersCloudKit) {
        _icloudView->onSetSubtitleString(platform::Localized(QStringLiteral("Tour_Card_3_Subtitle_Alt")));
        _icloudView->onSetEnableButtonTitle(platform::Localized(QStringLiteral("Tour_Card_4_Action_alt")));
    }
    _icloudView->layoutSubtreeIfNeeded();
}

void KTTourViewController::_finishWithCloudKit(bool useCloudKit)
{
    // A second press while the tour ends changes nothing and ends nothing twice.
    if (_lastTransitionStarted) {
        return;
    }
    // The choice is saved before the closing animation starts, so it does not depend on the
    // timeline running to its end.
    _settings.setShouldUseCloudKit(useCloudKit);
    _settings.save();
    _animateInView(*_welcomeField, *_icloudView, true);
}

// Swaps one view for another: the incoming one fades in while the outgoing one fades out and
// drops. For the last frame only the outgoing half is animated, and the title is left to the
// timeline.
void KTTourViewController::_animateInView(QWidget& inView, View& outView, bool isLastFrame)
{
    View& incoming = View::of(inView);
    // Laid out while still hidden, so the view has its place and size before it is shown.
    incoming.layoutSubtreeIfNeeded();
    inView.setHidden(false);
    incoming.setAlpha(0);
    if (const platform::ui::ConstraintPtr centerY = outView.centerYConstraint()) {
        // The constant changes before the group, but the layout that applies it runs inside the
        // group, so the drop goes along with the fade.
        centerY->setConstant(kOutgoingCardDrop);
    }
    QPointer<QWidget> leaving = outView.hostWidget();
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(kTransitionDuration);
            outView.setAlpha(0);
            if (!isLastFrame) {
                incoming.setAlpha(1);
            }
            view()->layoutSubtreeIfNeeded();
        },
        [leaving] {
            // The view may have been deleted by the time the animation completes, hence the
            // QPointer.
            if (leaving) {
                leaving->hide();
            }
        });
    if (!isLastFrame) {
        return;
    }
    // From here on _finishWithCloudKit returns at once, so these steps are queued a single time.
    _lastTransitionStarted = true;
    QPointer<KTTextField> title = _welcomeField;
    const auto fadeTitle = [title](double alpha, double duration) {
        if (!title) {
            return;
        }
        AnimationContext::runAnimationGroup([&](AnimationContext& context) {
            context.setDuration(duration);
            title->setAlpha(alpha);
        });
    };
    _runAfter(kTitleFadeInDelay, [fadeTitle] { fadeTitle(1, kTitleFadeInDuration); });
    _runAfter(kTitleFadeOutDelay, [fadeTitle] { fadeTitle(0, kTitleFadeOutDuration); });
    // Capturing this is enough here, as the queue and its timer are members of this controller.
    _runAfter(kDismissDelay, [this] { _onDismissTour(); });
}

void KTTourViewController::_onDismissTour()
{
    if (_dismissed) {
        return;
    }
    // The flag is set first, so a second call would neither store nor post again. The stored
    // default comes before the notification, so observers already find the tour marked as
    // finished.
    _dismissed = true;
    _defaults.onSetDidFinishTour(true);
    KTRunOnMainThread([] { platform::NotificationCenter::defaultCenter().post(KTTourCompleteNotification); });
}

void KTTourViewController::_runAfter(double seconds, std::function<void()> step)
{
    // Turns seconds into whole milliseconds. Rounding matters: 2.8 as a float is slightly below
    // 2.8, and truncation would give 2799 instead of 2800.
    const auto delay = static_cast<std::int64_t>(std::lround(static_cast<float>(seconds) * kMillisecondsPerSecond));
    _timeline.push_back({platform::Clock::now() + delay, std::move(step)});
    if (!_timelineTimer.isActive()) {
        _timelineTimer.start();
    }
}

void KTTourViewController::_advanceTimeline()
{
    // Steps run in the order they fall due; one may add another.
    while (!_timeline.empty()) {
        // For equal due times min_element returns the first, so such steps run in the order they
        // were queued.
        const auto next = std::min_element(_timeline.begin(), _timeline.end(),
                                           [](const TimedStep& a, const TimedStep& b) { return a.due < b.due; });
        if (next->due > platform::Clock::now()) {
            // The timer keeps running, and the next tick looks again.
            return;
        }
        // The step is moved out and erased before it runs, because a step that calls _runAfter may
        // reallocate the vector and invalidate the iterator.
        std::function<void()> step = std::move(next->step);
        _timeline.erase(next);
        step();
    }
    // Reached only with an empty queue; a later _runAfter starts the timer again.
    _timelineTimer.stop();
}
