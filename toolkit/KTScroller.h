#pragma once

#include "platform/ui/view/View.h"

#include <QScrollBar>

// The vertical scroller of every scroll view, in the overlay style: a thin
// light knob over a clear track with no arrows, drawn and tracked by the
// toolkit's own scroll bar.
class KTScroller : public QScrollBar, public platform::ui::View {
    Q_OBJECT

public:
    explicit KTScroller(QWidget* parent = nullptr);
};
