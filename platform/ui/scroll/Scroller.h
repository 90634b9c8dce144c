#pragma once

#include "platform/ui/view/View.h"

#include <QScrollBar>

#include <memory>

class QTimer;

namespace platform::ui {

// A vertical overlay scroller: a thin knob over the content with no track
// and no arrows, taking no room from it. Its scroll view sets its range,
// knob and value; dragging it scrolls the view. With autohiding it shows
// while the content scrolls or the pointer is over it and fades out when
// idle. Main thread only.
class Scroller : public QScrollBar, public View {
    Q_OBJECT

public:
    // How wide the scroller stands over the content.
    static constexpr double overlayWidth = 11;
    // Idle time after the last scroll before an autohiding scroller fades.
    static constexpr int autohideDelayMilliseconds = 1000;

    explicit Scroller(QWidget* parent = nullptr);
    ~Scroller() override;

    // The knob's colour, its alpha included; a translucent black at first.
    QColor knobColor() const { return _knobColor; }
    void setKnobColor(const QColor& color);

    // Fades out when idle; off at first.
    bool autohides() const { return _autohides; }
    void setAutohides(bool autohides);
    // Shows the scroller at once and, when it autohides, fades it out again after the idle delay.
    void flash();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fadeOut();

    QColor _knobColor;
    bool _autohides = false;
    bool _pointerInside = false;
    std::unique_ptr<QTimer> _idleTimer;
};

} // namespace platform::ui
