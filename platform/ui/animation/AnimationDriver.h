#pragma once

#include <functional>

namespace platform::ui {

// The source of animation frames. While started, it calls the frame function
// on the main thread about once per display refresh; the animator reads the
// time of each frame from platform::Clock.
class AnimationDriver {
public:
    using Frame = std::function<void()>;

    virtual ~AnimationDriver() = default;

    // Starts calling frame, replacing any frame function given before.
    virtual void start(Frame frame) = 0;
    // Stops the frames; nothing is called after it returns.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace platform::ui
