/*
 * Hands the change to the view, opening an animation group only when none is current, so it never
 * replaces a running group's timing.
 */
#include "platform/ui/view/ViewAnimator.h"

#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/view/View.h"

namespace platform::ui {

ViewAnimator::ViewAnimator(View& view)
    : _view(view)
{
}

void ViewAnimator::setAlpha(double alpha)
{
    if (AnimationContext::current()) {
        _view.setAlpha(alpha);
        return;
    }
    View& view = _view;
    AnimationContext::runAnimationGroup([&view, alpha](AnimationContext&) { view.setAlpha(alpha); });
}

} // namespace platform::ui
