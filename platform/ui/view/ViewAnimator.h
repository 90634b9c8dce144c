#pragma once

namespace platform::ui {

class View;

// A view's animating proxy (View::animator()). Within an animation group its
// changes animate with the group, as the view's own setters do; outside any
// group each change animates in a group of its own of the default duration.
class ViewAnimator {
public:
    explicit ViewAnimator(View& view);

    void setAlpha(double alpha);

private:
    View& _view;
};

} // namespace platform::ui
