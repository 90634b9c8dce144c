/*
 * Supplies the defaults: notifications are ignored, and Return may insert its line break.
 */
#include "toolkit/KTTextViewDelegate.h"

void KTTextViewDelegate::controlTextDidChange(KTTextView&, const platform::Notification&) {}

void KTTextViewDelegate::shouldSelectNextKeyView() {}

bool KTTextViewDelegate::shouldContinueOnPressReturn(KTTextView&)
{
    return true;
}
