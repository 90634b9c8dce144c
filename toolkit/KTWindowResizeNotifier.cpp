#include "toolkit/KTWindowResizeNotifier.h"

#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Parented to the application object, so it goes with it and a new
// application object gets a filter of its own.
class ResizeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                platform::NotificationCenter::defaultCenter().post(KTWindowDidResizeNotification, widget);
            }
        }
        return false;
    }
};

} // namespace

void KTWindowResizeNotifier::install()
{
    static QPointer<ResizeFilter> filter;
    if (filter || !qApp) {
        return;
    }
    filter = new ResizeFilter(qApp);
    qApp->installEventFilter(filter);
}
