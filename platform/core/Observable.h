#pragma once

#include "platform/core/CallbackList.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace platform {

// Per-key change observation. A class that derives from Observable calls
// willChangeValueForKey / didChangeValueForKey around each set of a field;
// observers of that key are called on the setter's thread, before and after,
// on every set, also when the value stays the same. A Registration may
// outlive the object it observes.
class Observable {
public:
    enum class Change { Will, Did };
    using Callback = std::function<void(const QString& key, Change change)>;

    Observable();
    virtual ~Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    [[nodiscard]] Registration addObserverForKey(const QString& key, Callback callback);

protected:
    void willChangeValueForKey(const QString& key) const;
    void didChangeValueForKey(const QString& key) const;

private:
    using Observers = CallbackList<const QString&, Change>;
    struct Keys {
        std::mutex mutex;
        std::map<QString, std::shared_ptr<Observers>> observers;
    };

    void notify(const QString& key, Change change) const;

    // Made on the first registration: most objects are never observed.
    mutable std::mutex _keysMutex;
    std::shared_ptr<Keys> _keys;
};

} // namespace platform
