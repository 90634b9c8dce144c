/*
 * Runs a switch of two half-width buttons with a bar under the selected one. A click stores the
 * index, moves the bar and then tells the delegate; a selection made through
 * onSetSelectedSegment() does the same without telling it. The bar's position is the constant of
 * one centre constraint, derived from the left button's width, so each layout pass works it out
 * again.
 */
#include "toolkit/KTSegmentControl.h"

#include "model/KTDispatch.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/text/AttributedString.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTSegmentControlDelegate.h"
#include "toolkit/KTView.h"

#include <cmath>

using platform::ui::AnimationContext;
using platform::ui::Attribute;

namespace {

constexpr double kSegmentWidthMultiplier = 0.5;
constexpr double kDefaultIndicatorHeight = 3;
constexpr double kTitleFontSize = 11;
constexpr double kSegmentChangeDuration = 0.2;

const QString kBorderlessButtonStyle = QStringLiteral("QPushButton { border: none; background: transparent; }");
const QString kLeftTitleKey = QStringLiteral("List_Upcoming_Segment_Title");
const QString kRightTitleKey = QStringLiteral("List_Completed_Segment_Title");

void setUpButton(KTButton& button)
{
    button.setFlat(true);
    // A click on a checkable button flips its state before `clicked` is emitted;
    // _setActiveIndicatorToIndex() then sets both buttons' states from the index.
    button.setCheckable(true);
    // The selected segment shows by the bar alone: no pressed or checked panel.
    button.setStyleSheet(kBorderlessButtonStyle);
    button.setFocusPolicy(Qt::StrongFocus);
}

} // namespace

KTSegmentControl::KTSegmentControl(QWidget* parent)
    : QWidget(parent)
    , View(this)
    , _leftButton(new KTButton)
    , _rightButton(new KTButton)
    , _activeSegmentIndicator(new KTView)
{
    // The order matters: the constraints tie together views that have been added here, and
    // onSetIndicatorHeight() and the bar's moves rely on the constraints stored in the second
    // step.
    _setUpViews();
    _setUpConstraints();
    _setDefaultTitles();
}

KTSegmentControl::~KTSegmentControl() = default;

KTSegmentControlDelegate* KTSegmentControl::delegate() const
{
    // _delegateObject decides whether there is a delegate to call; _delegate is handed out only
    // while it is set.
    return _delegateObject ? _delegate : nullptr;
}

void KTSegmentControl::setDelegate(KTSegmentControlDelegate* delegate)
{
    _delegate = delegate;
    // The cast gives null for a delegate that is not also a QObject, and delegate() then returns
    // null. A delegate has to be a QObject to be told of changes.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTSegmentControl::onSetSelectedSegment(std::uint64_t index)
{
    // Kept so that layoutSubviews() can place the bar again when the width changes.
    _selectedSegment = index;
    _setActiveIndicatorToIndex(index, true);
}

void KTSegmentControl::onSetIndicatorColor(const QColor& color)
{
    _indicatorColor = color;
    _activeSegmentIndicator->setBackgroundColor(color);
}

void KTSegmentControl::onSetIndicatorHeight(std::uint64_t height)
{
    _activeIndicatorHeight = height;
    _activeSegmentIndicator->heightConstraint()->setConstant(static_cast<double>(height));
}

void KTSegmentControl::onLeftButtonPress()
{
    // The control already holds the new index when the delegate is called. Pressing the segment
    // that is already selected calls the delegate too.
    onSetSelectedSegment(0);
    if (KTSegmentControlDelegate* target = delegate()) {
        target->didChangeSegment(*this);
    }
}

void KTSegmentControl::onRightButtonPress()
{
    onSetSelectedSegment(1);
    if (KTSegmentControlDelegate* target = delegate()) {
        target->didChangeSegment(*this);
    }
}

void KTSegmentControl::layoutSubviews()
{
    // The base pass goes first, as the bar's offset depends on the button's width. The bar is then
    // placed without animation, so that a layout pass does not start an animated one.
    View::layoutSubviews();
    _setActiveIndicatorToIndex(_selectedSegment, false);
}

void KTSegmentControl::_setUpViews()
{
    setUpButton(*_leftButton);
    connect(_leftButton, &QPushButton::clicked, this, &KTSegmentControl::onLeftButtonPress);
    addSubview(*_leftButton);

    setUpButton(*_rightButton);
    _rightButton->View::setBackgroundColor(Qt::transparent);
    connect(_rightButton, &QPushButton::clicked, this, &KTSegmentControl::onRightButtonPress);
    addSubview(*_rightButton);

    _activeSegmentIndicator->setBackgroundColor(Qt::white);
    addSubview(*_activeSegmentIndicator);

    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the control itself goes to the left button.
    setFocusProxy(_leftButton);
}

void KTSegmentControl::_setUpConstraints()
{
    // Each button takes half the width and holds on to its own side, so the two meet in the middle
    // without a constraint between them.
    _leftButton->pin(Attribute::CenterY, *this);
    _leftButton->pin(Attribute::Left, *this);
    _leftButton->pin(Attribute::Width, *this, 0, kSegmentWidthMultiplier);
    _leftButton->pin(Attribute::Height, *this);

    _rightButton->pin(Attribute::CenterY, *this);
    _rightButton->pin(Attribute::Right, *this);
    _rightButton->pin(Attribute::Width, *this, 0, kSegmentWidthMultiplier);
    _rightButton->pin(Attribute::Height, *this);

    KTView& indicator = *_activeSegmentIndicator;
    indicator.pin(Attribute::Bottom, *this);
    indicator.pin(Attribute::Width, *this, 0, kSegmentWidthMultiplier);
    indicator.setHeightConstraint(indicator.pinHeight(kDefaultIndicatorHeight));
    // The bar is tied to the left button's centre for good: a constant of 0 puts it under the left
    // button, and one button width puts it under the right one.
    indicator.setCenterXConstraint(indicator.pin(Attribute::CenterX, *_leftButton));
}

void KTSegmentControl::_setDefaultTitles()
{
    QFont font = KTFont::appFontOfSize(kTitleFontSize, KTFontWeightRegular);
    const auto title = [&font](const QString& key) {
        // Upper case is applied after the lookup, so the localized strings can be written in any
        // case.
        platform::ui::AttributedString string = platform::ui::AttributedString::withKerning(
            platform::Localized(key).toUpper(), platform::ui::AttributedString::kAllCapsKerning);
        string.setFont(font);
        string.setForegroundColor(Qt::white);
        return string;
    };
    // A push button centres its title already.
    _leftButton->setAttributedTitle(title(kLeftTitleKey));
    _rightButton->setAttributedTitle(title(kRightTitleKey));
    update();
}

void KTSegmentControl::_setActiveIndicatorToIndex(std::uint64_t index, bool shouldAnimate)
{
    const double fraction = index == 0 ? 0 : 1;
    // For the right segment a left button 150.5 points wide gives an offset of 151; for the left
    // segment the offset is 0 at any width.
    const double offset = std::ceil(static_cast<float>(fraction * _leftButton->bounds().width()));
    _activeSegmentIndicator->centerXConstraint()->setConstant(offset);
    // This also checks the button again when the user clicks the selected segment, which the click
    // itself has just unchecked.
    _leftButton->setChecked(index == 0);
    _rightButton->setChecked(index == 1);

    if (shouldAnimate && _shouldAnimateSegmentChange) {
        // The guarded pointer turns null if the control is destroyed before the block runs.
        KTRunOnMainThread([control = QPointer<KTSegmentControl>(this)] {
            if (!control) {
                return;
            }
            AnimationContext::runAnimationGroup([&control](AnimationContext& context) {
                context.setDuration(kSegmentChangeDuration);
                // The constraint has its new constant by now; laying out inside the group applies
                // it under the group's duration, so the bar slides instead of jumping.
                control->layoutSubtreeIfNeeded();
            });
        });
    }
}
