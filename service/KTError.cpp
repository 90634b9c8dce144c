/*
 * Builds an error value by moving its four by-value string parameters into the members, so
 * temporaries passed in are not copied.
 */
#include "service/KTError.h"

#include <utility>

KTError::KTError(QString domain, std::int64_t code, QString localizedDescription, QString localizedFailureReason,
                 QString localizedRecoverySuggestion)
    : _domain(std::move(domain))
    , _code(code)
    , _localizedDescription(std::move(localizedDescription))
    , _localizedFailureReason(std::move(localizedFailureReason))
    , _localizedRecoverySuggestion(std::move(localizedRecoverySuggestion))
{
}
