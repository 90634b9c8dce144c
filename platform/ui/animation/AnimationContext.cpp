/*
 * Keeps a stack of the contexts whose changes are being made and runs each group through it.
 * runAnimationGroup pushes a context, calls the changes and then the commit handler; the guard's
 * destructor pops the context and closes the group. Code called in between finds the duration and
 * curve through current().
 */
#include "platform/ui/animation/AnimationContext.h"

#include "platform/core/Clock.h"
#include "platform/ui/animation/AnimationGroup.h"

#include <vector>

namespace platform::ui {

namespace {

std::vector<AnimationContext*>& openContexts()
{
    static std::vector<AnimationContext*> contexts;
    return contexts;
}

std::function<void()>& commitHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Keeps the group current while its changes run, and closes it afterwards
// even when the changes throw.
class OpenGroup {
public:
    OpenGroup(AnimationContext& context, std::shared_ptr<AnimationGroup> group)
        : _group(std::move(group))
    {
        openContexts().push_back(&context);
    }
    ~OpenGroup()
    {
        openContexts().pop_back();
        _group->close();
    }
    OpenGroup(const OpenGroup&) = delete;
    OpenGroup& operator=(const OpenGroup&) = delete;

private:
    std::shared_ptr<AnimationGroup> _group;
};

} // namespace

AnimationContext::AnimationContext(std::shared_ptr<AnimationGroup> group)
    : _group(std::move(group))
    , _startTime(Clock::now())
{
}

void AnimationContext::runAnimationGroup(const Changes& changes, Completion completion)
{
    AnimationContext* parent = current();
    // The new group counts as one running item of its parent from here on, which holds back the
    // parent's completion until this group ends.
    auto group = std::make_shared<AnimationGroup>(parent ? parent->_group : nullptr, std::move(completion));
    AnimationContext context(group);
    // Declared after the context so that it is destroyed first: the stack holds a bare pointer to
    // that local.
    OpenGroup open(context, group);
    if (changes) {
        changes(context);
    }
    if (commitHandler()) {
        commitHandler()();
    }
}

AnimationContext* AnimationContext::current()
{
    const auto& contexts = openContexts();
    return contexts.empty() ? nullptr : contexts.back();
}

bool AnimationContext::animatesChanges()
{
    const AnimationContext* context = current();
    return context && context->duration() > 0;
}

void AnimationContext::setCommitHandler(std::function<void()> handler)
{
    commitHandler() = std::move(handler);
}

void AnimationContext::setDuration(double seconds)
{
    // Written so that a NaN duration becomes 0 as well as a negative one; later changes then do
    // not animate.
    _duration = seconds > 0 ? seconds : 0;
}

} // namespace platform::ui
