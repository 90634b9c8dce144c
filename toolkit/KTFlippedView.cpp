/*
 * Passes the parent on to KTView and adds nothing else.
 */
#include "toolkit/KTFlippedView.h"

KTFlippedView::KTFlippedView(QWidget* parent)
    : KTView(parent)
{
}
