#include "platform/ui/popover/PopoverWindow.h"

#include "platform/ui/popover/Popover.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace platform::ui {

PopoverWindow::PopoverWindow(Popover& popover, Qt::WindowFlags flags)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint)
    , _popover(&popover)
{
}

void PopoverWindow::dismiss()
{
    _dismissing = true;
    hide();
    _dismissing = false;
}

void PopoverWindow::closeEvent(QCloseEvent* event)
{
    // The window only ever hides: the popover decides, and its owner may
    // destroy it (and so this window, later) from the close hooks.
    event->ignore();
    if (!_dismissing && _popover != nullptr) {
        _handlingEvent = true;
        _popover->_userRequestedClose();
        _handlingEvent = false;
    }
}

void PopoverWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (_popover != nullptr) {
            _handlingEvent = true;
            _popover->_userRequestedClose();
            _handlingEvent = false;
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform::ui
