/*
 * Lets a host ignore close requests by supplying an empty default.
 */
#include "toolkit/KTBasePopoverViewControllerDelegate.h"

void KTBasePopoverViewControllerDelegate::dismissPopoverController(KTBasePopoverViewController&) {}
