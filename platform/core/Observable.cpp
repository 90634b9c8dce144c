/*
 * Finds a key's callback list in two locked steps: one mutex guards the pointer to the key table,
 * the table's own mutex guards its entries. Each step copies a shared pointer out, so callbacks
 * run with neither mutex held.
 */
#include "platform/core/Observable.h"

namespace platform {

Observable::Observable() = default;

Observable::~Observable() = default;

Registration Observable::addObserverForKey(const QString& key, Callback callback)
{
    std::shared_ptr<Keys> keys;
    {
        std::lock_guard lock(_keysMutex);
        if (!_keys) {
            _keys = std::make_shared<Keys>();
        }
        keys = _keys;
    }
    std::shared_ptr<Observers> observers;
    {
        std::lock_guard lock(keys->mutex);
        auto& slot = keys->observers[key];
        // A new key starts with a null slot; filling it under the lock makes simultaneous first
        // registrations share one list.
        if (!slot) {
            slot = Observers::make();
        }
        observers = slot;
    }
    return observers->add(std::move(callback));
}

void Observable::willChangeValueForKey(const QString& key) const { notify(key, Change::Will); }

void Observable::didChangeValueForKey(const QString& key) const { notify(key, Change::Did); }

void Observable::notify(const QString& key, Change change) const
{
    std::shared_ptr<Keys> keys;
    {
        std::lock_guard lock(_keysMutex);
        keys = _keys;
    }
    if (!keys) {
        return;
    }
    std::shared_ptr<Observers> observers;
    {
        std::lock_guard lock(keys->mutex);
        // A lookup with find adds no entry for keys that are set but not observed.
        auto found = keys->observers.find(key);
        if (found == keys->observers.end()) {
            return;
        }
        observers = found->second;
    }
    observers->call(key, change);
}

} // namespace platform
