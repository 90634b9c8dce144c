/*
 * Defines the interface's defaulted virtual destructor in one source file.
 */
#include "cards/KTSnoozePopoverViewControllerDelegate.h"

KTSnoozePopoverViewControllerDelegate::~KTSnoozePopoverViewControllerDelegate() = default;
