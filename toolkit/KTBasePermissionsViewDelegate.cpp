/*
 * Lets a delegate ignore the dismiss button by supplying an empty default.
 */
#include "toolkit/KTBasePermissionsViewDelegate.h"

void KTBasePermissionsViewDelegate::requestAccessDismissedWithView(KTBasePermissionsView&) {}
