/*
 * Maps each name to a callback list and holds the mutex only while finding or creating that list.
 * Registering and calling happen after it is released, so an observer can post or register here
 * again without blocking on it.
 */
#include "platform/core/NotificationCenter.h"

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

Registration NotificationCenter::addObserver(const QString& name, Callback callback)
{
    return observersFor(name, true)->add(std::move(callback));
}

void NotificationCenter::post(const QString& name, std::any object)
{
    if (auto observers = observersFor(name, false)) {
        const Notification notification(name, std::move(object));
        observers->call(notification);
    }
}

std::shared_ptr<NotificationCenter::Observers> NotificationCenter::observersFor(const QString& name, bool create)
{
    std::lock_guard lock(_mutex);
    auto found = _observers.find(name);
    if (found != _observers.end()) {
        return found->second;
    }
    // Posting a name nobody has registered for leaves the map unchanged.
    if (!create) {
        return nullptr;
    }
    auto observers = Observers::make();
    _observers.emplace(name, observers);
    return observers;
}

} // namespace platform
