// The signed-on browser fixture for the storage-object dialogs: their openers are installed for each test and
// removed after it, the sign-on is the administrator's and waits until the browser is idle, and a dialog's task
// window or its hand-over to the schedule dialog can be read.
#pragma once

#include "admin/frame/QNTask.h"
#include "admin/storage/CommandOpeners.h"
#include "admin/storage/Openers.h"
#include "admin/storage/Schedule.h"
#include "admin/storage/StorageDialog.h"

#include "BrowserSignedOnFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <utility>

namespace arkadmin::testing {

class StorageOperationsEndToEnd : public BrowserSignedOnTest
{
protected:
    static constexpr int s_operationWait = 60000;

    void SetUp() override
    {
        BrowserSignedOnTest::SetUp();
        installStorageDialogs();
    }
    void TearDown() override
    {
        BrowserSignedOnTest::TearDown();
        setStorageDialogOpener({});
        removeCommandDialogs();
    }

    TfrmBase* signOn(const QString& account = "admin", const QString& password = "admin1")
    {
        TfrmBase* browser = BrowserSignedOnTest::signOn(account, password);
        EXPECT_TRUE(idle());
        return browser;
    }

    //! Waits until the hourglass has gone: the browser's or a dialog's requests answered.
    static bool idle()
    {
        return QTest::qWaitFor([] { return ui::Screen::instance().cursor() == ui::Cursor::Default; }, s_operationWait);
    }

    //! Runs the browser's action. GCC 12's undefined-behaviour sanitizer miscompiles a call through a member
    //! pointer on an object named by a member of a base class, so the browser is taken out first.
    void runAction(void (TfrmBase::*action)())
    {
        TfrmBase& browser = *m_browser;
        (browser.*action)();
    }

    //! The last task window's line and, once it shows the expected text, its output; empty without a window, or
    //! when the window went meanwhile (the plug-in ended).
    std::pair<QString, QString> task(const QString& expected) const
    {
        const QPointer<TfrmQNTask> window = dynamic_cast<TfrmQNTask*>(m_main->LastTask.data());
        if (!window)
            return {};
        (void)QTest::qWaitFor([&] { return !window || window->mmoMsg->toPlainText().contains(expected); },
                              s_operationWait);
        if (!window)
            return {};
        return {window->Hint, window->mmoMsg->toPlainText()};
    }

    //! The verb and parameters the schedule dialog shows when the dialog's Schedule hands over; it is cancelled.
    std::pair<QString, QString> handedOver(TStorageDialog& dialog)
    {
        std::pair<QString, QString> handed;
        whenShown<TfrmSchedule>(m_pollers.get(), [&handed](TfrmSchedule& schedule) {
            handed = {schedule.cbxCmd->currentText(), schedule.edtParams->text()};
            schedule.btnCancel->click();
        });
        static_cast<QPushButton*>(dialog.btnSchedule)->click();
        return handed;
    }

    TfrmBase* m_browser = nullptr;
};

} // namespace arkadmin::testing
