#pragma once

#include "platform/cloud/CloudError.h"
#include "platform/sql/Value.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::cloud {

using SqlRow = std::vector<sql::Value>;

// One connection to the SQL store of a backend. Statements are written with
// numbered parameters ($1, $2, ...) and values are only ever bound. Every
// failure comes back as a cloud error: the session maps its store's own
// codes to network, service-unavailable or retry-after errors.
class SqlSession {
public:
    virtual ~SqlSession() = default;

    // Runs one statement; appends the rows it returns when rows is given.
    virtual std::optional<CloudError> run(const QString& sql, const std::vector<sql::Value>& parameters,
                                          std::vector<SqlRow>* rows = nullptr) = 0;
    // A transaction that will write: writers queue behind one another.
    virtual std::optional<CloudError> beginWrite() = 0;
    // A transaction that reads one consistent state.
    virtual std::optional<CloudError> beginRead() = 0;
    virtual std::optional<CloudError> commit() = 0;
    virtual void rollback() = 0;
};

} // namespace platform::cloud
