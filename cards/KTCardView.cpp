#include "cards/KTCardView.h"

#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/animation/Animator.h"
#include "toolkit/KTRoundedCornerView.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Animator;
using platform::ui::Attribute;

constexpr double kAdditionCardBottomInset = 1;
constexpr double kShakeOffset = 8;
constexpr double kShakePassSeconds = 0.07;
// Each pass swings one way and auto-reverses; it repeats twice.
constexpr int kShakeSwings = 4;
constexpr int kShakeProperty = 1;

// Where the shake stands at a linear progress over all its swings: from the
// left offset to the right one on even swings, back on odd ones.
double shakeOffsetAt(double progress)
{
    const double swings = progress * kShakeSwings;
    const int swing = std::min(static_cast<int>(std::floor(swings)), kShakeSwings - 1);
    const double fraction = swings - swing;
    const double towardsRight = swing % 2 == 0 ? fraction : 1 - fraction;
    return -kShakeOffset + 2 * kShakeOffset * towardsRight;
}

} // namespace

KTCardView::KTCardView(QWidget* parent)
    : KTView(parent)
{
    addViews();
    setConstraints();
}

KTCardView::~KTCardView()
{
    Animator::shared().cancelAll(this);
}

void KTCardView::addViews()
{
    _additionCard = new KTRoundedCornerView;
    addSubview(*_additionCard);
}

void KTCardView::setConstraints()
{
    _additionCard->pin(Attribute::Top, *this);
    _additionCard->pin(Attribute::Leading, *this);
    _additionCard->pin(Attribute::Trailing, *this);
    _additionCard->pin(Attribute::Bottom, *this, -kAdditionCardBottomInset);
}

void KTCardView::addSubview(platform::ui::View& view)
{
    if (&view == _additionCard) {
        View::addSubview(view);
    } else {
        _additionCard->addSubview(view);
    }
}

void KTCardView::addSubview(platform::ui::View& view, platform::ui::SubviewPosition position,
                            platform::ui::View* relativeTo)
{
    if (&view == _additionCard) {
        View::addSubview(view, position, relativeTo);
    } else {
        _additionCard->addSubview(view, position, relativeTo);
    }
}

void KTCardView::shakeCard()
{
    // The shake owns the translation while it runs: a translation animation
    // of the card ends here rather than fight it.
    setTranslation(QPointF());
    AnimationContext::runAnimationGroup([this](AnimationContext& context) {
        context.setDuration(kShakePassSeconds * kShakeSwings);
        context.setTimingCurve(platform::ui::TimingCurve::Linear);
        Animator::shared().animate(this, kShakeProperty, [this](double progress) {
            setTranslation(QPointF(progress >= 1 ? 0 : shakeOffsetAt(progress), 0));
        });
    });
}
