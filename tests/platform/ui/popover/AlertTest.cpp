/*
 * Exercises alerts through two presenters: a scripted one that records each alert and answers from
 * a queue, and one that shows a QMessageBox. Alert's own runModal and beginSheetModal go to the
 * installed presenter, which is shared by the whole process, so the fixture swaps it in and out
 * around each test. The dialog tests call their own presenter directly instead. Running a dialog
 * modally blocks, so its key presses are scheduled beforehand and delivered by the dialog's event
 * loop.
 */
#include "platform/ui/popover/Alert.h"
#include "platform/ui/popover/AlertPresenter.h"
#include "platform/ui/popover/DialogAlertPresenter.h"
#include "platform/ui/popover/ScriptedAlertPresenter.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using platform::ui::Alert;
using platform::ui::AlertPresenter;
using platform::ui::AlertStyle;
using platform::ui::DialogAlertPresenter;
using platform::ui::ScriptedAlertPresenter;

// The buttons get the indexes 0, 1 and 2 in the order they are added, with Cancel at 2. The tags
// in the informative text make it visible whether a presenter treats it as rich text.
Alert createCardsAlert()
{
    Alert alert;
    alert.setAlertStyle(AlertStyle::Informational);
    alert.setMessageText(QStringLiteral("Create cards from the open items?"));
    alert.setInformativeText(QStringLiteral("<b>Three</b> items are open."));
    alert.addButton(QStringLiteral("Complete"));
    alert.addButton(QStringLiteral("Delete"));
    alert.setCancelButton(alert.addButton(QStringLiteral("Cancel")));
    return alert;
}

// Installs a scripted presenter for one test and the real one again afterwards.
class ScriptedAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto presenter = std::make_unique<ScriptedAlertPresenter>();
        // Taken before the move, which empties the unique_ptr. The installed presenter is owned
        // elsewhere, so this pointer must not be used after TearDown.
        _presenter = presenter.get();
        AlertPresenter::install(std::move(presenter));
    }
    void TearDown() override { AlertPresenter::install(nullptr); }

    ScriptedAlertPresenter* _presenter = nullptr;
};

TEST_F(ScriptedAlertTest, RecordsTheAlertAndAnswersWithTheQueuedChoicesThenTheDefault)
{
    _presenter->enqueueAnswer(2);
    _presenter->enqueueAnswer(1);
    const Alert alert = createCardsAlert();

    EXPECT_EQ(alert.runModal(), 2);
    EXPECT_EQ(alert.runModal(), 1);
    // The queue is empty by the third run, so the answer falls back to index 0, the first button.
    EXPECT_EQ(alert.runModal(), 0);

    ASSERT_EQ(_presenter->presentations().size(), 3u);
    // The front entry belongs to the first run; each run adds its own, even though it is the same
    // alert.
    const auto& shown = _presenter->presentations().front();
    EXPECT_FALSE(shown.sheet);
    EXPECT_EQ(shown.alert.messageText(), QStringLiteral("Create cards from the open items?"));
    EXPECT_EQ(shown.alert.informativeText(), QStringLiteral("<b>Three</b> items are open."));
    EXPECT_EQ(shown.alert.buttonTitles(),
              (QStringList{QStringLiteral("Complete"), QStringLiteral("Delete"), QStringLiteral("Cancel")}));
    EXPECT_EQ(shown.alert.cancelButton(), 2);
    EXPECT_EQ(shown.alert.alertStyle(), AlertStyle::Informational);
}

TEST_F(ScriptedAlertTest, ASheetCompletesOnceFromTheEventLoopWithItsWindow)
{
    QWidget window;
    _presenter->enqueueAnswer(1);
    std::vector<int> answers;
    // The alert is a temporary that is gone when this statement ends, so the later answer has to
    // come from what the presenter kept.
    createCardsAlert().beginSheetModal(&window, [&answers](int index) { answers.push_back(index); });

    // The handler must not run inside beginSheetModal; a caller may rely on finishing its own work
    // first.
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(_presenter->presentations().size(), 1u);
    EXPECT_TRUE(_presenter->presentations().front().sheet);
    EXPECT_EQ(_presenter->presentations().front().window, &window);
    // Turns the event loop long enough for the answer. Comparing the whole vector then shows that
    // it came exactly once.
    tests::runFor(std::chrono::milliseconds(20));
    EXPECT_EQ(answers, std::vector<int>{1});
}

TEST(AlertButtons, ACancelButtonOutOfRangeIsNone)
{
    Alert alert;
    EXPECT_EQ(alert.addButton(QStringLiteral("OK")), 0);
    // With one button only index 0 exists, so 3 leaves the alert without a cancel button.
    alert.setCancelButton(3);
    EXPECT_EQ(alert.cancelButton(), std::nullopt);
    alert.setCancelButton(0);
    EXPECT_EQ(alert.cancelButton(), 0);
}

// Sends keys to the modal box once it is up; records whether it was still
// open after each key but the last.
struct KeyScript {
    std::vector<Qt::Key> keys;
    // Gets one entry for each key sent, in the same order.
    std::vector<bool> openAfter;
    QString shownText;
    QString shownInformative;

    // Must be called before the dialog runs, because running blocks: the zero timer fires once the
    // dialog's own event loop turns. The lambda keeps this object's address, so the object has to
    // outlive the timer.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            shownInformative = box->informativeText();
            // A key can close the box and lead to its deletion. The guarded pointer turns null in
            // that case, which counts as closed.
            QPointer<QMessageBox> guard = box;
            for (Qt::Key key : keys) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(box, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QApplication::sendEvent(box, &release);
                openAfter.push_back(!guard.isNull() && guard->isVisible());
            }
        });
    }
};

TEST(DialogAlertPresenter, ReturnChoosesTheFirstButtonAndEscapeTheCancelButton)
{
    struct Case {
        const char* name;
        bool withCancel;
        std::vector<Qt::Key> keys;
        int expected;
        std::vector<bool> openAfter;
    };
    const std::vector<Case> cases = {
        {"return", true, {Qt::Key_Return}, 0, {false}},
        {"escape", true, {Qt::Key_Escape}, 2, {false}},
        {"escape without a cancel button does nothing", false, {Qt::Key_Escape, Qt::Key_Return}, 0, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Alert alert = createCardsAlert();
        if (!c.withCancel) {
            alert.setCancelButton(std::nullopt);
        }
        KeyScript script{c.keys, {}, {}, {}};
        // Armed first, since the next call to runModal returns only after the script has closed
        // the box.
        script.arm();
        DialogAlertPresenter presenter;
        EXPECT_EQ(presenter.runModal(alert, nullptr), c.expected);
        EXPECT_EQ(script.openAfter, c.openAfter);
        EXPECT_EQ(script.shownText, alert.messageText());
        EXPECT_EQ(script.shownInformative, alert.informativeText());
    }
}

TEST(DialogAlertPresenter, ShowsTheButtonsInOrderWithTheFirstAsDefaultAndTextAsPlainText)
{
    // The box has no parent that would delete it, so the test owns it.
    const std::unique_ptr<QMessageBox> box(DialogAlertPresenter::makeBox(createCardsAlert(), nullptr));
    // The buttons get their final positions only when the box is laid out for showing.
    box->show();
    std::vector<std::pair<int, QString>> buttons;
    for (QAbstractButton* button : box->buttons()) {
        buttons.emplace_back(button->x(), button->text());
    }
    // Pairs sort by their first member, so this is the order from left to right. Qt may arrange
    // message box buttons by role and platform, which the list from buttons() alone would not
    // reveal.
    std::sort(buttons.begin(), buttons.end());
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].second, QStringLiteral("Complete"));
    EXPECT_EQ(buttons[1].second, QStringLiteral("Delete"));
    EXPECT_EQ(buttons[2].second, QStringLiteral("Cancel"));
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Complete"));
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    std::vector<QLabel*> informative;
    // The format checked above is that of the main text. The label with the informative text is
    // found by its raw content, tags included.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("<b>Three</b> items are open.")) {
            informative.push_back(label);
        }
    }
    ASSERT_EQ(informative.size(), 1u);
    EXPECT_EQ(informative.front()->textFormat(), Qt::PlainText);
    // Saving fails if the directory is not there, and so does the test.
    EXPECT_TRUE(box->grab().save(QStringLiteral(TARN_SCREENSHOT_DIR "/alert.png")));
}

TEST(DialogAlertPresenter, ASheetOnAWindowCompletesOnceWithTheChosenButton)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    std::vector<int> answers;
    DialogAlertPresenter presenter;
    // Returns at once, unlike runModal; the box is then found as a child of the window.
    presenter.beginSheetModal(createCardsAlert(), &window, [&answers](int index) { answers.push_back(index); });
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(answers.empty());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    // The box is deleted through a deferred event and no event loop runs here, so the event is
    // delivered by hand. The pointer to the box is dangling from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
}

TEST(AlertSuppressionTest, TheCheckBoxReportsEveryToggleBeforeAnyButton)
{
    std::vector<bool> heard;
    Alert alert;
    alert.addButton(QStringLiteral("Quit"));
    alert.setShowsSuppressionButton(true);
    alert.setSuppressionButtonTitle(QStringLiteral("Do not show this message again"));
    alert.setSuppressionHandler([&heard](bool checked) { heard.push_back(checked); });

    // The dialog: a check box with the title, off at first.
    std::unique_ptr<QMessageBox> box(DialogAlertPresenter::makeBox(alert, nullptr));
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Do not show this message again"));
    EXPECT_FALSE(box->checkBox()->isChecked());
    box->checkBox()->click();
    box->checkBox()->click();
    // Both toggles are heard although no button was pressed, so the handler does not wait for the
    // alert to end.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // Without the box asked for, there is none.
    Alert plain;
    plain.addButton(QStringLiteral("OK"));
    std::unique_ptr<QMessageBox> plainBox(DialogAlertPresenter::makeBox(plain, nullptr));
    EXPECT_EQ(plainBox->checkBox(), nullptr);

    // The scripted presenter reports only changes, then answers.
    heard.clear();
    ScriptedAlertPresenter scripted;
    // Starting from off, the first false changes nothing, true is reported, the second true is
    // not, and the last false is: four toggles, two reports.
    scripted.enqueueSuppressionToggles({false, true, true, false});
    scripted.enqueueAnswer(0);
    EXPECT_EQ(scripted.runModal(alert, nullptr), 0);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

} // namespace
