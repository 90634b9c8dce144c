/*
 * Leaves an Escape that reaches the owner without effect by default.
 */
#include "app/KTTabViewControllerDelegate.h"

void KTTabViewControllerDelegate::shouldCloseWindowWithCardController(KTTabViewController& /*controller*/) {}
