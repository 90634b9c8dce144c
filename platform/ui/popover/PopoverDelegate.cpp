/*
 * Default answers for an owner that overrides only some of the hooks: a close is agreed to, and
 * the notifications do nothing.
 */
#include "platform/ui/popover/PopoverDelegate.h"

namespace platform::ui {

PopoverDelegate::~PopoverDelegate() = default;

bool PopoverDelegate::popoverShouldClose(Popover&)
{
    return true;
}

void PopoverDelegate::popoverWillShow(Popover&) {}

void PopoverDelegate::popoverDidShow(Popover&) {}

void PopoverDelegate::popoverWillClose(Popover&) {}

void PopoverDelegate::popoverDidClose(Popover&) {}

} // namespace platform::ui
