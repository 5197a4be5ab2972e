// The signed-on fixture with the real resource browser: its factory is installed for each test and cleared after
// it, and the sign-on waits until the browser's start-up chain has ended.
#pragma once

#include "admin/browser/Base.h"
#include "admin/frame/BrowserFactory.h"
#include "admin/frame/Login.h"

#include "SignedOnFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace arkadmin::testing {

class BrowserSignedOnTest : public SignedOnTest
{
protected:
    void SetUp() override
    {
        setBrowserFactory([](QWidget* parent) { return new TfrmBase(parent); });
    }
    void TearDown() override
    {
        SignedOnTest::TearDown();
        setBrowserFactory({});
    }

    //! Signs on with the account and waits for the browser's start-up chain to end.
    TfrmBase* signOn(const QString& account, const QString& password)
    {
        whenShown<TfrmLogin>(m_pollers.get(), [account, password](TfrmLogin& login) {
            QTest::keyClicks(login.edtName, account);
            QTest::keyClicks(login.edtPW, password);
            login.btnLogin->click();
        });
        TfrmMain* main = openInstance();
        auto browser = [&] { return m_main ? dynamic_cast<TfrmBase*>(main->frmBase.data()) : nullptr; };
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser() && !browser()->StartupChain; }, 60000)) << serverOutput();
        return browser();
    }

    //! Runs the body once the dialog shows modally; a dialog the body left open is cancelled after it.
    template <typename Dialog> void whileShown(std::function<void(Dialog&)> body)
    {
        whenShown<Dialog>(m_pollers.get(), [body](Dialog& dialog) {
            const QPointer<Dialog> alive(&dialog);
            body(dialog);
            if (alive && alive->modalResult() == ui::ModalResult::None)
                alive->setModalResult(ui::ModalResult::Cancel);
        });
    }

    //! The dialog made with the main form as owner, preset and shown (not modally).
    template <typename Dialog> Dialog& shown(const std::function<void(Dialog&)>& preset = {})
    {
        auto* dialog = new Dialog(m_main); // owned by the main form
        dialog->frmMain = m_main;
        if (preset)
            preset(*dialog);
        dialog->show();
        return *dialog;
    }
};

} // namespace arkadmin::testing
