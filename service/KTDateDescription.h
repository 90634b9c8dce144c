#pragma once

#include "model/KTDate.h"

#include <QString>

// A date in the fixed, locale-free form "2024-05-01 13:45:12 +0000" (UTC),
// as history entries and notification identifiers carry it.
QString KTDateDescription(KTDate date);
