#pragma once

#include "platform/cloud/AccountStatus.h"
#include "platform/cloud/Backend.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudNotification.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/FaultInjector.h"
#include "platform/cloud/Operation.h"
#include "platform/cloud/Scheduler.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::cloud {

class OperationRunner;

// A container: one application's space on the cloud, with the signed-in
// account's private database and the database of what others share with
// it. Work runs on the container's queue (its scheduler), and every
// callback arrives there, never on the caller's thread.
class Container : public std::enable_shared_from_this<Container> {
public:
    // Posted on the default notification centre (no object), from the
    // container's queue, when an account check finds another account than
    // the last one did.
    static QString identityDidChangeNotification();

    // The container of the program's default identifier, and the container
    // of an identifier, made on first use from the profile's settings.
    static std::shared_ptr<Container> defaultContainer();
    static std::shared_ptr<Container> containerWithIdentifier(const QString& containerIdentifier);
    // A container on a given server and queue; with a fault injector, its
    // rules answer requests first. Without a server every request fails
    // with "network unavailable".
    static std::shared_ptr<Container> make(QString containerIdentifier, std::shared_ptr<Backend> backend,
                                           std::shared_ptr<Scheduler> scheduler,
                                           std::shared_ptr<FaultInjector> faultInjector = nullptr);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const QString& containerIdentifier() const { return _identifier; }
    const std::shared_ptr<Database>& privateCloudDatabase() const { return _privateDatabase; }
    const std::shared_ptr<Database>& sharedCloudDatabase() const { return _sharedDatabase; }
    const std::shared_ptr<FaultInjector>& faultInjector() const;

    // Asks whether an account is signed in and may use the cloud. A server
    // that cannot be reached gives "could not determine" with its error.
    void accountStatus(std::function<void(AccountStatus status, const std::optional<CloudError>& error)> completion);
    // The identity the last account check found: equal for the same account
    // on the same server; nothing before a check or when none is signed in.
    // The data may be kept (it is its own archive). Any thread.
    std::optional<QByteArray> ubiquityIdentityToken() const;

    // Whether the server answers, asked on the queue and answered there:
    // not with the fault injector's network down, nor when the account
    // cannot be read from it (no server, a connection lost or refused).
    // Asked once the delay has passed. Leaves the account's identity alone.
    void checkReachability(std::function<void(bool reachable)> completion,
                           std::chrono::milliseconds after = std::chrono::milliseconds(0));

    // Runs a container operation (share acceptance, share metadata).
    void add(std::shared_ptr<Operation> operation);

    // Receives each push for this device's subscriptions, on the queue; the
    // first handler starts listening for other devices' changes, none stops.
    void setNotificationHandler(std::function<void(const CloudNotification& notification)> handler);

private:
    Container(QString identifier, std::shared_ptr<OperationRunner> runner);
    void _startWatching();
    void _checkForPushes();

    QString _identifier;
    std::shared_ptr<OperationRunner> _runner;
    std::shared_ptr<Database> _privateDatabase;
    std::shared_ptr<Database> _sharedDatabase;
    mutable std::mutex _mutex;
    std::optional<QByteArray> _identityToken;
    bool _checkedAccount = false;
    std::function<void(const CloudNotification&)> _notificationHandler;
    bool _watching = false;
    std::optional<std::int64_t> _pushPosition;
};

} // namespace platform::cloud
