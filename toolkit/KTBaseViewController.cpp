/*
 * Gives a screen its gradient background, its toolbar with a title and two buttons, and the sizing
 * and sliding of an optional card. The first request for the view creates the root and hands the
 * set-up steps to the main thread. Subclasses plug in through virtual hooks; everything about the
 * card depends on card(), which is null here and so turns sizing and animation off. The card's
 * size and place live in constraints stored on the card itself, which window resizes and the slide
 * animations then change in place.
 */
#include "toolkit/KTBaseViewController.h"

#include "model/KTDispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/animation/AnimationContext.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "toolkit/KTWindowResizeNotifier.h"

#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

using platform::ui::AnimationContext;
using platform::ui::TimingCurve;
using platform::ui::View;

constexpr double kToolbarTop = 20;
constexpr double kOverlayToolbarTopMenuBar = 10;
constexpr double kOverlayToolbarTitleFontSize = 15;
constexpr double kToolbarWidthFraction = 0.9;
constexpr double kToolbarHeight = 50;
// The title and the buttons sit a little above the toolbar's middle.
constexpr double kToolbarItemsRaise = 4;
constexpr double kRuleHeight = 1;
constexpr double kRuleWidth = 200;
constexpr double kRuleAlpha = 0.2;
constexpr double kTitleFontSize = 15;

constexpr double kCardStartingOffset = 20;
constexpr double kCardStartingSize = 100;
constexpr double kCardHiddenOffset = 40;
constexpr double kCardShownOffset = 30;
constexpr double kSlideDuration = 0.2;

constexpr double kLargeWidthInset = 80;
constexpr double kWidthInset = 40;
constexpr double kLargeHeightInset = 120;
constexpr double kHeightInset = 130;
constexpr double kExtraLargeMaximumWidth = 576;
constexpr double kMaximumWidth = 400;
constexpr double kExtraLargeMaximumHeight = 800;
constexpr double kMaximumHeight = 520;

// Rounded up in single precision, as the card sizes were measured.
double roundedUp(double value)
{
    // Going through float drops tiny errors before rounding: 400.00000001 becomes 400 and stays
    // 400, where a double would round up to 401. A real fraction still counts, so 360.4 gives 361.
    return std::ceil(static_cast<float>(value));
}

} // namespace

KTBaseViewController::KTBaseViewController() = default;

KTBaseViewController::~KTBaseViewController()
{
    // The observer captures a bare this, so the registration is let go before the view it would
    // update is destroyed.
    _resizeObservation.reset();
    delete _view.data();
}

KTBaseViewControllerDelegate* KTBaseViewController::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void KTBaseViewController::setDelegate(KTBaseViewControllerDelegate* delegate)
{
    _delegate = delegate;
    // Only a QObject can be tracked, so for any other delegate this is null and delegate() returns
    // null.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

KTView* KTBaseViewController::view()
{
    if (!_view) {
        loadView();
        viewDidLoad();
    }
    return _view;
}

void KTBaseViewController::loadView()
{
    setView(new KTView);
}

void KTBaseViewController::setView(KTView* view)
{
    _view = view;
}

void KTBaseViewController::viewDidLoad()
{
    // The weak pointer covers a controller destroyed before the block gets its turn.
    KTRunOnMainThread([weakSelf = QPointer<KTBaseViewController>(this)] {
        if (!weakSelf) {
            return;
        }
        weakSelf->addResizeObservers();
        // The order matters: setConstraints dereferences the widgets made here, and customizeViews
        // can then adjust both widgets and constraints.
        weakSelf->prepareViews();
        weakSelf->setConstraints();
        weakSelf->customizeViews();
        weakSelf->configureAccessibilityValues();
    });
}

void KTBaseViewController::prepareViews()
{
    _container = new KTGradientView;
    _view->addSubview(*_container);

    _toolbar = new KTView;
    _container->addSubview(*_toolbar);

    _toolbarBorder = new KTView;
    QColor ruleColor(Qt::white);
    ruleColor.setAlphaF(kRuleAlpha);
    _toolbarBorder->setBackgroundColor(ruleColor);
    _toolbar->addSubview(*_toolbarBorder);

    _leftButton = new KTButton;
    _leftButton->setFlat(true);
    // The lambda calls the virtual method, so a subclass's override receives the press. Passing
    // this as context ends the connection when the controller is destroyed.
    connect(_leftButton, &QPushButton::clicked, this, [this] { onLeftButtonPress(); });
    _toolbar->addSubview(*_leftButton);

    _rightButton = new KTButton;
    _rightButton->setFlat(true);
    connect(_rightButton, &QPushButton::clicked, this, [this] { onRightButtonPress(); });
    _toolbar->addSubview(*_rightButton);

    // A label: not editable, not selectable, no border, no background.
    _controllerTitle = new QLabel;
    _controllerTitle->setTextFormat(Qt::PlainText);
    _controllerTitle->setFont(KTFont::appFontOfSize(kTitleFontSize));
    QPalette titlePalette = _controllerTitle->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    _controllerTitle->setPalette(titlePalette);
    _toolbar->addSubview(View::of(*_controllerTitle));
}

void KTBaseViewController::setConstraints()
{
    View& root = *_view;
    KTGradientView& container = *_container;
    KTView& toolbar = *_toolbar;
    View& title = View::of(*_controllerTitle);
    KTView& rule = *_toolbarBorder;
    KTButton& left = *_leftButton;
    KTButton& right = *_rightButton;

    // The container has the root's size and centre, so constraints against either of them land in
    // the same place. The toolbar below relies on this by mixing the two.
    container.pin(platform::ui::Attribute::Width, root);
    container.pin(platform::ui::Attribute::Height, root);
    const platform::ui::CenterConstraints containerCentre = container.center(root);
    container.setCenterYConstraint(containerCentre.centerY);
    container.setCenterXConstraint(containerCentre.centerX);

    toolbar.setTopConstraint(toolbar.pin(platform::ui::Attribute::Top, root, kToolbarTop));
    // A root 500 wide gives a toolbar 450 wide, with 25 free on either side.
    toolbar.setWidthConstraint(toolbar.pin(platform::ui::Attribute::Width, root, 0, kToolbarWidthFraction));
    toolbar.pin(platform::ui::Attribute::CenterX, container);
    toolbar.setHeightConstraint(toolbar.pinHeight(kToolbarHeight));

    title.setCenterXConstraint(title.pin(platform::ui::Attribute::CenterX, container));
    // With the toolbar at 20 and 50 high, its middle is at 45 and the title's centre at 41. The
    // buttons use the same offset to stay level with the title.
    title.setCenterYConstraint(title.pin(platform::ui::Attribute::CenterY, toolbar, -kToolbarItemsRaise));

    rule.pin(platform::ui::Attribute::Bottom, toolbar);
    rule.pinHeight(kRuleHeight);
    rule.pin(platform::ui::Attribute::CenterX, root);
    // Stored so that configureOverlayToolbar can later find this fixed width and replace it.
    rule.setWidthConstraint(rule.pinWidth(kRuleWidth));

    left.setCenterYConstraint(left.pin(platform::ui::Attribute::CenterY, toolbar, -kToolbarItemsRaise));
    left.setLeadingConstraint(left.pin(platform::ui::Attribute::Leading, toolbar));

    right.setCenterYConstraint(right.pin(platform::ui::Attribute::CenterY, toolbar, -kToolbarItemsRaise));
    right.setTrailingConstraint(right.pin(platform::ui::Attribute::Trailing, toolbar));
}

void KTBaseViewController::customizeViews() {}

void KTBaseViewController::updateViewsForWindowResize()
{
    if (!card()) {
        return;
    }
    // The size is worked out now and carried into the block by value, while the card is looked up
    // again there because it may have gone or changed in the meantime.
    const double width = _cardWidth();
    const double height = _cardHeight();
    KTRunOnMainThread([weakSelf = QPointer<KTBaseViewController>(this), width, height] {
        if (!weakSelf) {
            return;
        }
        View* card = weakSelf->card();
        if (!card || !weakSelf->_view) {
            return;
        }
        // A card without stored size constraints is left at its own size;
        // setStartingConstraintsForCard is what provides them.
        if (const platform::ui::ConstraintPtr widthConstraint = card->widthConstraint()) {
            widthConstraint->setConstant(width);
        }
        if (const platform::ui::ConstraintPtr heightConstraint = card->heightConstraint()) {
            heightConstraint->setConstant(height);
        }
        weakSelf->_view->layoutSubtreeIfNeeded();
    });
}

void KTBaseViewController::onLeftButtonPress() {}

void KTBaseViewController::onRightButtonPress() {}

void KTBaseViewController::animateContentInWithAnimation(bool animated)
{
    View* card = this->card();
    // The slide needs the centre constraint that setStartingConstraintsForCard stores; without it
    // the call does nothing.
    if (!card || !card->centerYConstraint()) {
        return;
    }
    // Offsets count downwards from the root's centre, so the card starts at 40 and rises 10 to
    // rest at 30.
    card->centerYConstraint()->setConstant(kCardHiddenOffset);
    _view->layoutSubtreeIfNeeded();
    // A turn of the main queue first, so that the starting place is shown before the card moves.
    KTRunOnMainThreadAfterDelay(
        [weakSelf = QPointer<KTBaseViewController>(this), animated] {
            if (!weakSelf || !weakSelf->_view) {
                return;
            }
            View* card = weakSelf->card();
            if (!card || !card->centerYConstraint()) {
                return;
            }
            AnimationContext::runAnimationGroup([&](AnimationContext& context) {
                // Without animation the card takes the same path with a duration of 0, so it ends
                // in the same place either way.
                context.setDuration(animated ? kSlideDuration : 0);
                context.setTimingCurve(TimingCurve::EaseOut);
                card->centerYConstraint()->setConstant(kCardShownOffset);
                weakSelf->_view->setNeedsLayout();
                // The layout happens inside the group so that the card's move takes the group's
                // duration and curve.
                weakSelf->_view->layoutSubtreeIfNeeded();
            });
        },
        0);
}

void KTBaseViewController::animateContentOutWithAnimation(bool animated)
{
    View* card = this->card();
    if (!card || !card->centerYConstraint()) {
        return;
    }
    // Settles any pending layout first, so that only the card's own move falls inside the
    // animation.
    _view->layoutSubtreeIfNeeded();
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(animated ? kSlideDuration : 0);
        context.setTimingCurve(TimingCurve::EaseIn);
        // Moves the card back down by 10, from 30 to 40. Nothing here hides or removes it; that is
        // left to the caller.
        card->centerYConstraint()->setConstant(kCardHiddenOffset);
        _view->layoutSubtreeIfNeeded();
    });
}

// A subclass with a card returns it here; the methods that use it ask again each time and accept
// null.
View* KTBaseViewController::card()
{
    return nullptr;
}

void KTBaseViewController::configureAccessibilityValues() {}

void KTBaseViewController::setStartingConstraintsForCard()
{
    View* card = this->card();
    if (!card) {
        return;
    }
    View& root = *_view;
    card->pin(platform::ui::Attribute::CenterX, root);
    // These are placeholder values: the offset of 20 lasts until the first slide and the 100 by
    // 100 size until updateViewsForWindowResize runs. What matters is that the constraints exist,
    // since later code only changes their constants.
    card->setCenterYConstraint(card->pin(platform::ui::Attribute::CenterY, root, kCardStartingOffset));
    card->setWidthConstraint(card->pinWidth(kCardStartingSize));
    card->setHeightConstraint(card->pinHeight(kCardStartingSize));
}

double KTBaseViewController::_cardWidth()
{
    const KTWindowLayoutMode mode = KTSettingsObject::sharedSettings().windowLayoutMode();
    const double inset = mode == KTWindowLayoutModeLarge ? kLargeWidthInset : kWidthInset;
    const double maximum = mode == KTWindowLayoutModeExtraLarge ? kExtraLargeMaximumWidth : kMaximumWidth;
    // In the extra large mode a window 700 wide gives 700 - 40 = 660, capped at 576. In the large
    // mode 460 gives 460 - 80 = 380, below the cap of 400.
    return std::min(roundedUp(KTHelpers::windowSize().width() - inset), maximum);
}

double KTBaseViewController::_cardHeight()
{
    const KTWindowLayoutMode mode = KTSettingsObject::sharedSettings().windowLayoutMode();
    const double inset = mode == KTWindowLayoutModeLarge ? kLargeHeightInset : kHeightInset;
    const double maximum = mode == KTWindowLayoutModeExtraLarge ? kExtraLargeMaximumHeight : kMaximumHeight;
    // In the extra large mode a window 1000 high gives 1000 - 130 = 870, capped at 800. In the
    // large mode 600 gives 600 - 120 = 480, below the cap of 520.
    return std::min(roundedUp(KTHelpers::windowSize().height() - inset), maximum);
}

QSizeF KTBaseViewController::cardSize()
{
    return {_cardWidth(), _cardHeight()};
}

void KTBaseViewController::addResizeObservers()
{
    // The notifier is installed before the observer is added, so that resizes are being announced
    // once this controller listens.
    KTWindowResizeNotifier::install();
    _resizeObservation = platform::NotificationCenter::defaultCenter().addObserver(
        KTWindowDidResizeNotification,
        [this](const platform::Notification& notification) { _didResizeWindow(notification); });
}

void KTBaseViewController::_didResizeWindow(const platform::Notification& notification)
{
    // The result is null when the notification carries something other than a widget pointer, and
    // resizes of other kinds of window are dropped by the cast below.
    QWidget* const* window = notification.objectAs<QWidget*>();
    // The main window is the application's only KTWindow.
    if (window && qobject_cast<KTWindow*>(*window)) {
        updateViewsForWindowResize();
    }
}

void KTBaseViewController::configureOverlayToolbar(const QString& title, bool inMenuBar)
{
    _controllerTitle->setText(title);
    _controllerTitle->setFont(KTFont::appFontOfSize(kOverlayToolbarTitleFontSize));

    KTView& rule = *_toolbarBorder;
    // The fixed width of 200 is switched off before the full toolbar width is pinned; with both
    // active the rule would have two conflicting widths. This needs setConstraints to have run,
    // since it dereferences the stored constraint.
    rule.widthConstraint()->setActive(false);
    rule.setWidthConstraint(rule.pin(platform::ui::Attribute::Width, *_toolbar));
    // Only the constant changes, and the title, buttons and rule follow because they are placed
    // against the toolbar. In the menu bar the toolbar's top is at 10, which puts the title's
    // centre at 31 instead of 41.
    _toolbar->topConstraint()->setConstant(inMenuBar ? kOverlayToolbarTopMenuBar : kToolbarTop);
}
