/*
 * Sizes the window, pins its background view to its edges, and turns loss of activation and close
 * requests into signals for whoever drives the panel.
 */
#include "app/KTPanel.h"

#include "app/KTPopoverRootView.h"

#include <QCloseEvent>
#include <QEvent>

namespace {

constexpr double kCornerRadius = 5;

} // namespace

KTPanel::KTPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , View(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    resize(kWidth, kHeight);

    _contentView = new KTPopoverRootView(this);
    _contentView->setCornerRadius(kCornerRadius);
    addSubview(*_contentView);
    _contentView->pinEdges(*this);
}

KTPanel::~KTPanel() = default;

bool KTPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        emit didResignKey();
    }
    return QWidget::event(event);
}

void KTPanel::closeEvent(QCloseEvent* event)
{
    emit willClose();
    // An ignored close event makes QWidget::close() return false and keeps the widget alive, so
    // the same panel can be shown again.
    event->ignore();
    hide();
}
