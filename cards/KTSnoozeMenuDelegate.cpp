/*
 * Defines the receiver interface's virtual destructor out of line.
 */
#include "cards/KTSnoozeMenuDelegate.h"

KTSnoozeMenuDelegate::~KTSnoozeMenuDelegate() = default;
