#pragma once

#include <functional>
#include <memory>

namespace platform::ui {

// What an animation group leaves behind once its changes are made: the count
// of its animations and nested groups still running, and the completion that
// runs once none is left. Shared by the group's animations; main thread only.
class AnimationGroup {
public:
    AnimationGroup(std::shared_ptr<AnimationGroup> parent, std::function<void()> completion);
    AnimationGroup(const AnimationGroup&) = delete;
    AnimationGroup& operator=(const AnimationGroup&) = delete;

    // One more animation (or nested group) the group waits for.
    void begin();
    // One of them finished or was replaced.
    void end();
    // The group's changes are made; from now on it ends when nothing is left running.
    void close();

private:
    void finish();

    std::shared_ptr<AnimationGroup> _parent;
    std::function<void()> _completion;
    int _running = 0;
    bool _closed = false;
    bool _finished = false;
};

} // namespace platform::ui
