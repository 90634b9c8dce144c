#include "platform/ui/animation/AnimationGroup.h"

#include "platform/core/Dispatch.h"

namespace platform::ui {

AnimationGroup::AnimationGroup(std::shared_ptr<AnimationGroup> parent, std::function<void()> completion)
    : _parent(std::move(parent))
    , _completion(std::move(completion))
{
    if (_parent) {
        _parent->begin();
    }
}

void AnimationGroup::begin()
{
    ++_running;
}

void AnimationGroup::end()
{
    --_running;
    if (_closed && _running == 0) {
        finish();
    }
}

void AnimationGroup::close()
{
    _closed = true;
    if (_running == 0) {
        finish();
    }
}

void AnimationGroup::finish()
{
    if (_finished) {
        return;
    }
    _finished = true;
    // Always through the main queue, so that a completion never runs inside
    // the call that made the changes, even when nothing animated.
    if (_completion) {
        dispatch::mainAsync(std::move(_completion));
        _completion = nullptr;
    }
    if (_parent) {
        std::shared_ptr<AnimationGroup> parent = std::move(_parent);
        parent->end();
    }
}

} // namespace platform::ui
