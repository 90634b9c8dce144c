#pragma once

#include "platform/ui/scroll/Scroller.h"

// The vertical scroller of every scroll view: the view layer's overlay
// scroller with a light knob, for the dark purple backgrounds it is shown over.
class KTScroller : public platform::ui::Scroller {
    Q_OBJECT

public:
    explicit KTScroller(QWidget* parent = nullptr);
};
