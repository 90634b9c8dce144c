#include "toolkit/KTView.h"

KTView::KTView(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
    // A view that accepts first responder becomes it when clicked.
    setFocusPolicy(Qt::ClickFocus);
}
