/*
 * Keeps one container per identifier for the process and runs its work on the runner's scheduler.
 * An account check goes through a BlockOperation whose reply stores the identity token and posts a
 * notification when it changed. Pushes start with setNotificationHandler(), which schedules
 * _startWatching(); the backend's ring then schedules _checkForPushes(), which calls the handler.
 * _mutex guards the token and the handler, while _pushPosition is used without it, in scheduled
 * tasks. Closures hold weak pointers, so waiting work does not keep the container alive.
 */
#include "platform/cloud/Container.h"

#include "platform/cloud/BlockOperation.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/OperationRunner.h"
#include "platform/cloud/QueueScheduler.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <map>

namespace platform::cloud {

namespace {

const auto kIdentityDidChangeNotification = QStringLiteral("CloudIdentityDidChangeNotification");

} // namespace

QString Container::identityDidChangeNotification()
{
    return kIdentityDidChangeNotification;
}

std::shared_ptr<Container> Container::defaultContainer()
{
    return containerWithIdentifier(CloudSettings::current().defaultContainerIdentifier);
}

std::shared_ptr<Container> Container::containerWithIdentifier(const QString& containerIdentifier)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<Container>> containers;
    // Held while the backend opens too, so two threads asking for one identifier cannot build two
    // containers.
    std::lock_guard lock(mutex);
    auto& container = containers[containerIdentifier];
    if (!container) {
        QString error;
        auto backend = CloudSettings::current().makeBackend(containerIdentifier, &error);
        if (!backend) {
            Log::write(QStringLiteral("The cloud cannot be reached: %1"), error);
        }
        // Made and kept even with a null backend, so users of backend() must check for null.
        container = make(containerIdentifier, std::move(backend), std::make_shared<QueueScheduler>());
    }
    return container;
}

std::shared_ptr<Container> Container::make(QString containerIdentifier, std::shared_ptr<Backend> backend,
                                           std::shared_ptr<Scheduler> scheduler,
                                           std::shared_ptr<FaultInjector> faultInjector)
{
    // Not entered in the map above. The container must live in a shared_ptr, since
    // weak_from_this() finds no owner otherwise.
    auto runner = std::make_shared<OperationRunner>(std::move(backend), std::move(scheduler), std::move(faultInjector));
    return std::shared_ptr<Container>(new Container(std::move(containerIdentifier), std::move(runner)));
}

// Both databases copy the member _runner, not the moved parameter, so _runner has to be declared
// before them.
Container::Container(QString identifier, std::shared_ptr<OperationRunner> runner)
    : _identifier(std::move(identifier))
    , _runner(std::move(runner))
    , _privateDatabase(std::make_shared<Database>(DatabaseScope::Private, _runner))
    , _sharedDatabase(std::make_shared<Database>(DatabaseScope::Shared, _runner))
{
}

Container::~Container()
{
    // The databases share the runner and may keep the backend alive longer than this container, so
    // the watch is ended here.
    if (_watching && _runner->backend()) {
        _runner->backend()->stopWatching();
    }
}

const std::shared_ptr<FaultInjector>& Container::faultInjector() const
{
    return _runner->faultInjector();
}

void Container::accountStatus(std::function<void(AccountStatus, const std::optional<CloudError>&)> completion)
{
    std::weak_ptr<Container> weakSelf = weak_from_this();
    auto operation = std::make_shared<BlockOperation>(
        FaultInjector::Target{FaultInjector::Request::AccountStatus, std::nullopt, {}, {}, false},
        [weakSelf, completion](Backend& backend, DatabaseScope) -> BlockOperation::Reply {
            auto outcome = backend.fetchAccount();
            if (!outcome.isSuccess()) {
                return [completion, error = outcome.error()] {
                    if (completion) {
                        completion(AccountStatus::CouldNotDetermine, error);
                    }
                };
            }
            const Backend::AccountInfo info = outcome.value();
            return [weakSelf, completion, info] {
                if (auto self = weakSelf.lock()) {
                    // No account is stored as no token, so signing out counts as a change from any
                    // earlier token.
                    const std::optional<QByteArray> token = info.status == AccountStatus::NoAccount
                                                                ? std::nullopt
                                                                : std::optional<QByteArray>(info.identityToken);
                    bool changed = false;
                    {
                        std::lock_guard lock(self->_mutex);
                        // The first successful check only stores its token. After that, A followed
                        // by B, or by no token, counts as a change.
                        changed = self->_checkedAccount && self->_identityToken != token;
                        self->_identityToken = token;
                        self->_checkedAccount = true;
                    }
                    // Posted after the lock is released, since an observer calling
                    // ubiquityIdentityToken() during the post needs the same mutex.
                    if (changed) {
                        NotificationCenter::defaultCenter().post(kIdentityDidChangeNotification);
                    }
                }
                if (completion) {
                    completion(info.status, std::nullopt);
                }
            };
        },
        [completion](const CloudError& error) {
            if (completion) {
                completion(AccountStatus::CouldNotDetermine, error);
            }
        });
    _runner->run(operation, DatabaseScope::Private);
}

std::optional<QByteArray> Container::ubiquityIdentityToken() const
{
    // Empty until an account check has succeeded, and again when one finds no account.
    std::lock_guard lock(_mutex);
    return _identityToken;
}

void Container::add(std::shared_ptr<Operation> operation)
{
    if (operation) {
        _runner->run(std::move(operation), DatabaseScope::Shared);
    }
}

void Container::checkReachability(std::function<void(bool reachable)> completion, std::chrono::milliseconds after)
{
    std::weak_ptr<OperationRunner> weakRunner = _runner;
    _runner->scheduler().schedule([weakRunner, completion = std::move(completion)] {
        auto runner = weakRunner.lock();
        if (!runner || !completion) {
            return;
        }
        bool reachable = runner->backend() && !(runner->faultInjector() && runner->faultInjector()->isNetworkDown());
        if (reachable) {
            const auto account = runner->backend()->fetchAccount();
            // Any successful answer counts, even one saying there is no account.
            reachable = account.isSuccess();
        }
        completion(reachable);
    }, after);
}

void Container::setNotificationHandler(std::function<void(const CloudNotification&)> handler)
{
    {
        std::lock_guard lock(_mutex);
        _notificationHandler = std::move(handler);
        // While a watch runs, a new handler just replaces the old one; an empty one leaves the
        // watch running.
        if (!_notificationHandler || _watching || !_runner->backend()) {
            return;
        }
        // Set under the lock before the task is scheduled, so a second call cannot start a second
        // watch.
        _watching = true;
    }
    std::weak_ptr<Container> weakSelf = weak_from_this();
    _runner->scheduler().schedule([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->_startWatching();
        }
    });
}

void Container::_startWatching()
{
    const std::shared_ptr<Backend>& backend = _runner->backend();
    // The position is taken before the watch begins, so a change made in between is still found by
    // the next check.
    auto position = backend->fetchPushes(std::nullopt);
    if (position.isSuccess()) {
        _pushPosition = position.value().position;
    }
    std::weak_ptr<Container> weakSelf = weak_from_this();
    std::weak_ptr<OperationRunner> weakRunner = _runner;
    // The ring comes on the backend's own thread, so it only schedules the check.
    backend->startWatching([weakSelf, weakRunner] {
        if (auto runner = weakRunner.lock()) {
            runner->scheduler().schedule([weakSelf] {
                if (auto self = weakSelf.lock()) {
                    self->_checkForPushes();
                }
            });
        }
    });
}

void Container::_checkForPushes()
{
    const std::shared_ptr<Backend>& backend = _runner->backend();
    if (_runner->faultInjector() && _runner->faultInjector()->isNetworkDown()) {
        return;
    }
    auto batch = backend->fetchPushes(_pushPosition);
    // A connection found lost is made again by the next request: one more,
    // or the ring of a server back after a restart would bring nothing.
    if (!batch.isSuccess() && batch.error().code() == CloudErrorCode::NetworkFailure) {
        batch = backend->fetchPushes(_pushPosition);
    }
    // The position stays as it was, so a later check can still bring these pushes.
    if (!batch.isSuccess()) {
        return;
    }
    // Without a starting position the answer holds only the current one: an empty position
    // becomes, say, 40, and the next check asks from 40.
    const bool first = !_pushPosition;
    _pushPosition = batch.value().position;
    if (first) {
        return;
    }
    std::function<void(const CloudNotification&)> handler;
    {
        std::lock_guard lock(_mutex);
        // Copied so that the handler runs without the lock and may itself call
        // setNotificationHandler(). The position has already moved on, so pushes met without a
        // handler are not kept for a later one.
        handler = _notificationHandler;
    }
    if (!handler) {
        return;
    }
    for (const CloudNotification& notification : batch.value().notifications) {
        handler(notification);
    }
}

} // namespace platform::cloud
