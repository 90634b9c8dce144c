#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// A registration held by its owner: destroying it (or calling reset()) ends
// the registration. Once reset() returns, the callback is not running on any
// other thread and will not run again; a callback may reset its own
// registration while it runs.
class Registration {
public:
    Registration() = default;
    explicit Registration(std::function<void()> cancel);
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

    void reset();
    bool isActive() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

// An ordered list of callbacks that any thread may call, add to or remove
// from. Calls run synchronously on the calling thread in registration order;
// callbacks added or removed during a call take effect for later calls,
// except that a removed callback is never entered again.
template <typename... Args>
class CallbackList : public std::enable_shared_from_this<CallbackList<Args...>> {
public:
    using Callback = std::function<void(Args...)>;

    static std::shared_ptr<CallbackList> make() { return std::shared_ptr<CallbackList>(new CallbackList()); }

    [[nodiscard]] Registration add(Callback callback)
    {
        auto entry = std::make_shared<Entry>(std::move(callback));
        {
            std::lock_guard lock(_mutex);
            entry->order = _nextOrder++;
            _entries.emplace(entry->order, entry);
        }
        std::weak_ptr<CallbackList> weakList = this->shared_from_this();
        return Registration([weakList, entry] {
            {
                std::lock_guard running(entry->running);
                entry->active = false;
            }
            if (auto list = weakList.lock()) {
                list->remove(entry);
            }
        });
    }

    void call(Args... args)
    {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot.reserve(_entries.size());
            for (const auto& [order, entry] : _entries) {
                snapshot.push_back(entry);
            }
        }
        for (const auto& entry : snapshot) {
            std::lock_guard running(entry->running);
            if (entry->active) {
                entry->callback(args...);
            }
        }
    }

    bool isEmpty() const
    {
        std::lock_guard lock(_mutex);
        return _entries.empty();
    }

private:
    struct Entry {
        explicit Entry(Callback c) : callback(std::move(c)) {}
        Callback callback;
        std::recursive_mutex running;
        bool active = true;
        std::uint64_t order = 0;
    };

    CallbackList() = default;

    void remove(const std::shared_ptr<Entry>& entry)
    {
        std::lock_guard lock(_mutex);
        _entries.erase(entry->order);
    }

    mutable std::mutex _mutex;
    // Keyed by registration order, so calls keep that order and removal
    // stays cheap when many observers come and go.
    std::map<std::uint64_t, std::shared_ptr<Entry>> _entries;
    std::uint64_t _nextOrder = 0;
};

} // namespace platform
