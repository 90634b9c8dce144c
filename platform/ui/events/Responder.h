#pragma once

class QWidget;

namespace platform::ui {

// A widget that answers the cancel command (Escape) as the original
// platform's responders do. Widgets carry it as a second base.
class Responder {
public:
    virtual ~Responder() = default;
    // True when the command was handled; false passes it up the chain.
    virtual bool cancelOperation() = 0;
};

// The responder chain: the widget with keyboard focus, then its ancestors up
// to its window. First responder and key-view order are Qt's own focus
// widget and focus chain (QWidget::setFocus, QWidget::setTabOrder).
class ResponderChain {
public:
    // Offers the cancel command along the chain from the given widget (the
    // focus widget when null); true when a responder handled it.
    static bool cancelOperation(QWidget* from = nullptr);
};

} // namespace platform::ui
