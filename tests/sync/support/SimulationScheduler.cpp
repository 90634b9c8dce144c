/*
 * Keeps the pending blocks of all simulated devices in one list and runs them one at a time on the
 * caller's thread. A DeviceQueue tags each block with its device number and passes it to the
 * shared scheduler. A driving loop calls runOneDue until it gives false, then moveToNextDue to
 * bring the clock to the next block.
 */
#include "tests/sync/support/SimulationScheduler.h"

#include "platform/core/Clock.h"

#include <iterator>
#include <map>

namespace tests::sync {

namespace {

// A device's face of the shared queue.
class DeviceQueue final : public platform::cloud::Scheduler {
public:
    // Holds the scheduler by reference, so the scheduler must outlive every queue given out by
    // queueForDevice.
    DeviceQueue(SimulationScheduler& owner, int device)
        : _owner(owner)
        , _device(device)
    {
    }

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
    // Empty blocks never enter the list, so runOneDue can call what it takes out unchecked.
    if (!block) {
        return;
    }
    std::lock_guard lock(_mutex);
    // In the order scheduled, so that a draw over the same entries picks the same block.
    _entries.push_back(Entry{platform::Clock::now() + delay.count(), device, std::move(block)});
}

bool SimulationScheduler::runOneDue()
{
    // The entry is moved out under the lock and run after its release: a block that schedules
    // another would otherwise lock the same mutex twice.
    Entry entry;
    {
        std::lock_guard lock(_mutex);
        const std::int64_t now = platform::Clock::now();
        // Each device's queue runs its blocks in the order they fall due, the
        // earlier scheduled first among equals; the seed picks whose turn it is.
        std::map<int, std::size_t> nextOfDevice;
        for (std::size_t index = 0; index < _entries.size(); ++index) {
            const Entry& candidate = _entries[index];
            if (candidate.due > now) {
                continue;
            }
            const auto next = nextOfDevice.find(candidate.device);
            if (next == nextOfDevice.end()) {
                nextOfDevice.emplace(candidate.device, index);
            } else if (candidate.due < _entries[next->second].due) {
                next->second = index;
            }
        }
        if (nextOfDevice.empty()) {
            return false;
        }
        // The draw is among devices, not blocks: one with ten due blocks has the same chance as
        // one with a single block. The map's order by device number keeps the draw repeatable.
        auto chosen = nextOfDevice.begin();
        std::advance(chosen, static_cast<std::ptrdiff_t>(
                                 std::uniform_int_distribution<std::size_t>(0, nextOfDevice.size() - 1)(_random)));
        entry = std::move(_entries[chosen->second]);
        // Erasing keeps the rest in scheduling order, which settles ties between equal due times.
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(chosen->second));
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

// The limit is inclusive and the clock never goes back: with the next block due at 1250, a limit
// of 1250 moves it there and 1249 gives false; a block already overdue gives true and leaves the
// clock alone.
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
