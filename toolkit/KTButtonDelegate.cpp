/*
 * Default answers for delegates: clicks do nothing, right clicks are declined.
 */
#include "toolkit/KTButtonDelegate.h"

#include <QMouseEvent>

void KTButtonDelegate::didMouseClick(KTButton&, QMouseEvent&) {}

void KTButtonDelegate::didRightClick(KTButton&, QMouseEvent& event)
{
    event.ignore();
}
