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

    //! Opens the list's menu as a right-click does, runs the item and waits until the browser is idle and the boxes
    //! it was to show (each answered Ok) have shown; the texts of the boxes shown meanwhile.
    QStringList runMenuItem(TfrmBase& browser, ui::TListView* list, const char* item, size_t boxes)
    {
        const size_t before = m_boxes.texts().size();
        for (size_t index = 0; index < boxes; ++index)
            m_boxes.answer(ui::ModalResult::Ok);
        browser.listMouseUp(list, Qt::RightButton, {});
        browser.menuItemClick(QString::fromLatin1(item));
        const auto idle = [] { return ui::Screen::instance().cursor() == ui::Cursor::Default; };
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_boxes.texts().size() >= before + boxes && idle(); }, 60000))
            << item << "\n"
            << serverOutput() << storageManagerLog();
        QStringList texts;
        for (size_t index = before; index < m_boxes.texts().size(); ++index)
            texts << m_boxes.texts()[index];
        return texts;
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
