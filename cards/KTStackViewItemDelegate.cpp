/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "cards/KTStackViewItemDelegate.h"

KTStackViewItemDelegate::~KTStackViewItemDelegate() = default;
