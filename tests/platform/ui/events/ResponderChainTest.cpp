/*
 * Checks that a cancel request starts at the focused widget and climbs through its parents until a
 * responder returns true. Screen counts the requests and gives a fixed answer, so the counters
 * show the route taken and the return value shows whether anyone handled it.
 */
#include "platform/ui/events/Responder.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <memory>

using platform::ui::Responder;
using platform::ui::ResponderChain;

namespace {

class Screen : public QWidget, public Responder {
public:
    explicit Screen(bool handles, QWidget* parent = nullptr)
        : QWidget(parent)
        , _handles(handles)
    {
    }
    bool cancelOperation() override
    {
        ++cancels;
        return _handles;
    }
    int cancels = 0;

private:
    bool _handles;
};

} // namespace

TEST(ResponderChain, CancelGoesUpFromTheFocusUntilAResponderHandlesIt)
{
    auto window = std::make_unique<Screen>(true);
    auto* overlay = new Screen(false, window.get());
    auto* field = new QLineEdit(overlay);

    EXPECT_TRUE(ResponderChain::cancelOperation(field));
    EXPECT_EQ(overlay->cancels, 1) << "the nearest responder is asked first";
    EXPECT_EQ(window->cancels, 1) << "and passes it on when it does not handle it";

    auto other = std::make_unique<Screen>(true);
    auto* lone = new QLineEdit(other.get());
    auto plain = std::make_unique<QWidget>();
    // The move takes the field out of the tree of other, so the search must follow the present
    // parent and find no responder.
    lone->setParent(plain.get());
    EXPECT_FALSE(ResponderChain::cancelOperation(lone)) << "a chain without responders handles nothing";
    EXPECT_EQ(other->cancels, 0);
}
