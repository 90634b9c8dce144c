#pragma once

#include <QString>

#include <cstdint>

// An error the program itself reports: a domain naming who reports it, a code
// within that domain, and three fixed texts for the user-information entries
// of the original platform (description, failure reason, recovery suggestion).
class KTError {
public:
    KTError(QString domain, std::int64_t code, QString localizedDescription, QString localizedFailureReason,
            QString localizedRecoverySuggestion);

    const QString& domain() const { return _domain; }
    std::int64_t code() const { return _code; }
    const QString& localizedDescription() const { return _localizedDescription; }
    const QString& localizedFailureReason() const { return _localizedFailureReason; }
    const QString& localizedRecoverySuggestion() const { return _localizedRecoverySuggestion; }

private:
    QString _domain;
    std::int64_t _code;
    QString _localizedDescription;
    QString _localizedFailureReason;
    QString _localizedRecoverySuggestion;
};
