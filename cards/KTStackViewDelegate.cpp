/*
 * Gives the data source interface's destructor its single out-of-line definition.
 */
#include "cards/KTStackViewDelegate.h"

KTStackViewDelegate::~KTStackViewDelegate() = default;
