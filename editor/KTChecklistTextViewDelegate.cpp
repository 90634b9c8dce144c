/*
 * Lets Return insert its line break unless the owner overrides this.
 */
#include "editor/KTChecklistTextViewDelegate.h"

bool KTChecklistTextViewDelegate::checklistCommandShouldContinueOnPressReturn(KTChecklistTextView&)
{
    return true;
}
