#pragma once

#include "platform/cloud/Backend.h"
#include "platform/cloud/SqlBackend.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tests::cloud {

// A real cloud server for a test, in a temporary directory, and the way to
// open it as one device of one account.
class CloudServer {
public:
    enum class Kind { Embedded, PostgreSQL };

    virtual ~CloudServer() = default;

    static std::unique_ptr<CloudServer> start(Kind kind);
    static QString kindName(Kind kind);

    // A backend for the account's device; the account is provisioned first
    // where the server needs that.
    virtual std::shared_ptr<platform::cloud::SqlBackend> open(const QString& account, const QString& device) = 0;
    virtual Kind kind() const = 0;

    static QString containerIdentifier() { return QStringLiteral("iCloud.test.Container"); }
    static platform::cloud::UserIdentity profileOf(const QString& account);
};

// The embedded server: a SQLite file in a temporary directory.
class EmbeddedCloudServer final : public CloudServer {
public:
    EmbeddedCloudServer();

    std::shared_ptr<platform::cloud::SqlBackend> open(const QString& account, const QString& device) override;
    Kind kind() const override { return Kind::Embedded; }
    QString directory() const { return _directory.path(); }

private:
    QTemporaryDir _directory;
};

} // namespace tests::cloud
