#include "toolkit/KTButton.h"

#include "toolkit/KTButtonDelegate.h"

#include <QMouseEvent>

KTButton::KTButton(QWidget* parent)
    : QPushButton(parent)
    , View(this)
{
}

KTButton::~KTButton() = default;

KTButtonDelegate* KTButton::ktDelegate() const
{
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTButton::setKtDelegate(KTButtonDelegate* delegate)
{
    _ktDelegate = delegate;
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        _pressEvent.reset(event->clone());
    }
    QPushButton::mousePressEvent(event);
}

void KTButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (KTButtonDelegate* delegate = ktDelegate()) {
            event->accept();
            delegate->didRightClick(*this, *event);
            if (event->isAccepted()) {
                return;
            }
        }
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // The click ends with the release: the action goes out first, then the delegate hears of the press.
    QPushButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !_pressEvent) {
        return;
    }
    const std::unique_ptr<QMouseEvent> press = std::move(_pressEvent);
    if (KTButtonDelegate* delegate = ktDelegate()) {
        delegate->didMouseClick(*this, *press);
    }
}
