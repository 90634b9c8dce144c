/*
 * Ignores a card's dismissal, so this default leaves everything as it was.
 */
#include "shell/KTBasePermissionsViewDelegate.h"

void KTBasePermissionsViewDelegate::requestAccessDismissedWithView(KTBasePermissionsView&) {}
