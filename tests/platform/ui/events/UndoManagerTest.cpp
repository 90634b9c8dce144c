/*
 * Checks how undo managers are shared and how their registrations live and die. Widgets of one
 * window reach the same manager, which keeps registered actions in a stack and runs the latest
 * first. Actions write a number into runs and canUndoChanged writes into changes, so the tests
 * compare whole histories rather than single states.
 */
#include "platform/ui/events/UndoManager.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

namespace {

using platform::ui::UndoManager;

TEST(UndoManagerTest, EachWindowHasOneManagerSharedByItsWidgets)
{
    QWidget window;
    auto* child = new QWidget(&window);
    auto* grandchild = new QWidget(child);
    QWidget otherWindow;

    UndoManager& manager = UndoManager::forWidget(*grandchild);
    EXPECT_EQ(&UndoManager::forWidget(window), &manager);
    EXPECT_EQ(&UndoManager::forWidget(*child), &manager);
    EXPECT_NE(&UndoManager::forWidget(otherWindow), &manager);
    EXPECT_EQ(manager.parent(), &window) << "the window owns it";
}

TEST(UndoManagerTest, UndoRunsTheLatestRegistrationOnceAndRegistersNoRedo)
{
    QWidget window;
    QObject target;
    UndoManager& manager = UndoManager::forWidget(window);
    std::vector<bool> changes;
    QObject::connect(&manager, &UndoManager::canUndoChanged, [&changes](bool canUndo) { changes.push_back(canUndo); });
    std::vector<int> runs;

    EXPECT_FALSE(manager.canUndo());
    // With nothing registered this must do nothing, not even emit canUndoChanged, as the changes
    // list at the end confirms.
    manager.undo();
    manager.registerUndo(&target, [&runs] { runs.push_back(1); });
    // An action that registers again, as an undo that records its own redo would.
    manager.registerUndo(&target, [&runs, &manager, &target] {
        runs.push_back(2);
        // This runs inside undo(). If it were kept, the second undo would push 3 instead of 1.
        manager.registerUndo(&target, [&runs] { runs.push_back(3); });
    });
    EXPECT_TRUE(manager.canUndo());

    manager.undo();
    EXPECT_EQ(runs, std::vector<int>({2}));
    manager.undo();
    EXPECT_EQ(runs, std::vector<int>({2, 1})) << "the registration made while undoing was dropped";
    EXPECT_FALSE(manager.canUndo());
    manager.undo();
    EXPECT_EQ(runs, std::vector<int>({2, 1}));
    // The signal reports changes of state, not registrations: two registrations give one true, and
    // false comes only when the last one is used up.
    EXPECT_EQ(changes, std::vector<bool>({true, false}));
}

TEST(UndoManagerTest, RegistrationsGoWithTheirTarget)
{
    QWidget window;
    UndoManager& manager = UndoManager::forWidget(window);
    QObject staying;
    auto leaving = std::make_unique<QObject>();
    std::vector<bool> changes;
    QObject::connect(&manager, &UndoManager::canUndoChanged, [&changes](bool canUndo) { changes.push_back(canUndo); });
    std::vector<int> runs;

    manager.registerUndo(&staying, [&runs] { runs.push_back(1); });
    manager.registerUndo(leaving.get(), [&runs] { runs.push_back(2); });
    manager.registerUndo(leaving.get(), [&runs] { runs.push_back(3); });
    // A registration without a target is ignored. Were it kept, it would be the latest one and the
    // undo below would push 4.
    manager.registerUndo(nullptr, [&runs] { runs.push_back(4); });
    leaving.reset();

    EXPECT_TRUE(manager.canUndo());
    manager.undo();
    EXPECT_EQ(runs, std::vector<int>({1}));

    auto alone = std::make_unique<QObject>();
    manager.registerUndo(alone.get(), [&runs] { runs.push_back(5); });
    alone.reset();
    EXPECT_FALSE(manager.canUndo());
    // Destroying leaving adds no entry because the registration for staying remains. The second
    // true and false come from alone, whose destruction empties the stack without an undo.
    EXPECT_EQ(changes, std::vector<bool>({true, false, true, false}));
}

} // namespace
