#pragma once

#include "platform/core/CallbackList.h"

#include <QString>

#include <any>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

// One posted notification: a name and an optional object, never user info.
class Notification {
public:
    Notification(QString name, std::any object) : _name(std::move(name)), _object(std::move(object)) {}

    const QString& name() const { return _name; }
    bool hasObject() const { return _object.has_value(); }
    const std::any& object() const { return _object; }

    // The object when it is of type T, else null.
    template <typename T>
    const T* objectAs() const
    {
        return std::any_cast<T>(&_object);
    }

private:
    QString _name;
    std::any _object;
};

// The process-wide notification bus. post() delivers synchronously on the
// posting thread to the observers of that name in registration order.
// Observers live as long as the Registration returned to them.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] Registration addObserver(const QString& name, Callback callback);
    void post(const QString& name, std::any object = {});

private:
    using Observers = CallbackList<const Notification&>;

    std::shared_ptr<Observers> observersFor(const QString& name, bool create);

    std::mutex _mutex;
    std::map<QString, std::shared_ptr<Observers>> _observers;
};

} // namespace platform
