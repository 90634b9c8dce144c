/*
 * Ignores the request to dismiss, so this default leaves the popover untouched.
 */
#include "shell/KTBasePopoverViewControllerDelegate.h"

void KTBasePopoverViewControllerDelegate::dismissPopoverController(KTBasePopoverViewController&) {}
