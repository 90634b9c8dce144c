#include "tests/sync/support/SimulationScheduler.h"

#include "platform/core/Clock.h"

namespace tests::sync {

namespace {

// A device's face of the shared queue.
class DeviceQueue final : public platform::cloud::Scheduler {
public:
    DeviceQueue(SimulationScheduler& owner, int device) : _owner(owner), _device(device) {}

    void schedule(Block block, std::chrono::milliseconds delay) override
    {
        _owner.schedule(_device, std::move(block), delay);
    }

private:
    SimulationScheduler& _owner;
    int _device;
};

} // namespace

SimulationScheduler::SimulationScheduler(std::uint64_t seed)
    : _random(seed)
{
}

void SimulationScheduler::setDeviceEntered(std::function<void(int device)> entered)
{
    _entered = std::move(entered);
}

std::shared_ptr<platform::cloud::Scheduler> SimulationScheduler::queueForDevice(int device)
{
    return std::make_shared<DeviceQueue>(*this, device);
}

void SimulationScheduler::schedule(int device, Block block, std::chrono::milliseconds delay)
{
    if (!block) {
        return;
    }
    std::lock_guard lock(_mutex);
    // In the order scheduled, so that a draw over the same entries picks the same block.
    _entries.push_back(Entry{platform::Clock::now() + delay.count(), device, std::move(block)});
}

bool SimulationScheduler::runOneDue()
{
    Entry entry;
    {
        std::lock_guard lock(_mutex);
        const std::int64_t now = platform::Clock::now();
        std::vector<std::size_t> due;
        for (std::size_t index = 0; index < _entries.size(); ++index) {
            if (_entries[index].due <= now) {
                due.push_back(index);
            }
        }
        if (due.empty()) {
            return false;
        }
        const std::size_t chosen = due[std::uniform_int_distribution<std::size_t>(0, due.size() - 1)(_random)];
        entry = std::move(_entries[chosen]);
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    if (_entered) {
        _entered(entry.device);
    }
    entry.block();
    return true;
}

std::size_t SimulationScheduler::pendingCount() const
{
    std::lock_guard lock(_mutex);
    return _entries.size();
}

std::optional<std::int64_t> SimulationScheduler::nextDueTime() const
{
    std::lock_guard lock(_mutex);
    std::optional<std::int64_t> next;
    for (const auto& entry : _entries) {
        if (!next || entry.due < *next) {
            next = entry.due;
        }
    }
    return next;
}

bool SimulationScheduler::moveToNextDue(platform::ManualClock& clock, std::int64_t limit)
{
    const auto next = nextDueTime();
    if (!next || *next > limit) {
        return false;
    }
    if (*next > platform::Clock::now()) {
        clock.setNow(*next);
    }
    return true;
}

} // namespace tests::sync
