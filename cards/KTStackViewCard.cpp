/*
 * Gives the card interface's virtual destructor its single out-of-line definition.
 */
#include "cards/KTStackViewCard.h"

KTStackViewCard::~KTStackViewCard() = default;
