/*
 * Gives every callback an empty default, so a delegate overrides only those it needs.
 */
#include "editor/KTDatePopoverViewControllerDelegate.h"

void KTDatePopoverViewControllerDelegate::didChangeNotificationSetting(bool) {}

void KTDatePopoverViewControllerDelegate::didChangeNagSetting(bool) {}

void KTDatePopoverViewControllerDelegate::didChangeDateSettings() {}
