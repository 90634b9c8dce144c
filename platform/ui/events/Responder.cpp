/*
 * Offers the cancel command to a widget and then its ancestors in turn, until one takes it.
 */
#include "platform/ui/events/Responder.h"

#include <QApplication>
#include <QWidget>

namespace platform::ui {

bool ResponderChain::cancelOperation(QWidget* from)
{
    for (QWidget* widget = from ? from : QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* responder = dynamic_cast<Responder*>(widget); responder && responder->cancelOperation()) {
            return true;
        }
        // Checked after the offer, so the window itself is still asked, but a dialog's parent is
        // not.
        if (widget->isWindow()) {
            break;
        }
    }
    return false;
}

} // namespace platform::ui
