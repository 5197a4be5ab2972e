// The file search and the file and FSET dialogs end to end: signed on as ADMIN through hgserver2 to the simulated
// storage manager's sample site, the main form's file search lists through the browser and finds a lock; Set File
// changes a version's ATF, which reads back; Create FSET makes an FSET that the browser lists, and Set FSET
// changes it, read back through FSET Properties.
#include "admin/browser/Base.h"
#include "admin/frame/FileSearch.h"
#include "admin/frame/Main.h"
#include "admin/storage/FSETProps.h"
#include "admin/storage/FSNew.h"
#include "admin/storage/FSSet.h"
#include "admin/storage/FileWiz1.h"
#include "admin/storage/Openers.h"
#include "admin/storage/SetFile.h"

#include "StorageOperationsFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace arkadmin;
using namespace arkadmin::testing;
using ui::ModalResult;

namespace {

// Upper limit in milliseconds for the waits in these tests. qWaitFor returns as soon as its
// condition holds, so the 30 seconds are spent in full just when something has failed.
constexpr int kWaitMs = 30000;

// The helpers build on each other: a test lists the files, picks a row with selectRow, then calls
// setFiles or lookAtSetFile, which act on whatever the browser has selected. Calling either
// without a selection first would test nothing useful.
class FileDialogsEndToEnd : public StorageOperationsEndToEnd
{
protected:
    // The file search opener is set through a free function, not held by the fixture object, so it
    // would carry over into the next test if it were not cleared here.
    void TearDown() override
    {
        StorageOperationsEndToEnd::TearDown();
        setFileSearchOpener({});
    }

    // The default cursor serves as the sign that the browser has finished working. Callers pair it
    // with a condition on the list, because the cursor alone says nothing about what the list
    // holds.
    static bool cursorIsDefault() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }

    //! Signed on, with every version of every file listed in the browser.
    TfrmBase* signOnListingAllFiles()
    {
        // A fatal assertion cannot be used in a function that returns a value, so a failed sign-on
        // is passed back as null and the calling test stops on its own ASSERT_NE.
        TfrmBase* base = signOn();
        if (base == nullptr)
            return nullptr;
        // /VERSION=* gives a row for each version, so one file name can occur several times; tests
        // that need a certain version pass it to selectRow as the first sub-item.
        base->ListFiles("SHOW FILE * /FULL /XML /GROUP=* /VERSION=*", "", "*", "*");
        // A timeout here is recorded with the server's output but does not stop the test; it then
        // fails at the first selectRow that finds no row.
        EXPECT_TRUE(QTest::qWaitFor([&] { return cursorIsDefault() && base->lvGeneral->count() > 0; }, kWaitMs))
            << serverOutput();
        return base;
    }

    // True once no request is outstanding and Cancel is enabled, both seen in the same poll; false
    // when that does not happen within kWaitMs. Reading or changing the controls earlier would
    // work on values that have not arrived yet.
    static bool readIn(TfrmSetFile& dialog)
    {
        return QTest::qWaitFor([&] { return !dialog.requestOutstanding() && dialog.btnCancel->isEnabled(); }, kWaitMs);
    }

    //! Set File on the browser's selection: once the values are read, change() checks properties, then Set;
    //! what the dialog closed with ("Modified"), or empty when it did not close.
    QString setFiles(TfrmBase& base, const std::function<void(TfrmSetFile&)>& change)
    {
        // Stays empty when the values were not read in, when Set did not close the dialog, or when
        // no dialog was shown. A caller's comparison with "Modified" therefore fails in all three
        // cases.
        QString closedWith;
        // The handler has to be registered before SetFiles opens the dialog, since the result is
        // read straight after that call.
        whenShown<TfrmSetFile>(m_pollers.get(), [&](TfrmSetFile& dialog) {
            if (readIn(dialog)) {
                change(dialog);
                dialog.btnSet->click();
                // Set sends its request and the dialog closes later, so the result is polled for;
                // Hint is read after that, once it has its final value.
                if (QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, kWaitMs))
                    closedWith = dialog.Hint;
            }
            // A dialog without a result would stay open and hold up the test, so one that timed
            // out is cancelled. One that closed by itself keeps its own result.
            if (dialog.modalResult() == ModalResult::None)
                dialog.setModalResult(ModalResult::Cancel);
        });
        base.SetFiles();
        // Waiting until the browser is at rest lets the caller select rows straight away.
        EXPECT_TRUE(QTest::qWaitFor([&] { return cursorIsDefault() && base.lvGeneral->count() > 0; }, kWaitMs));
        return closedWith;
    }

    //! Opens Set File on the selection, lets look() read the values in, and cancels.
    void lookAtSetFile(TfrmBase& base, const std::function<void(TfrmSetFile&)>& look)
    {
        // Unlike in setFiles, look() runs even when the values did not arrive; the failure is
        // recorded first. Set is not clicked and the dialog ends with Cancel, so a checkbox that
        // look() clicks to see its effect changes nothing in the storage manager.
        whenShown<TfrmSetFile>(m_pollers.get(), [&](TfrmSetFile& dialog) {
            EXPECT_TRUE(readIn(dialog));
            look(dialog);
            dialog.setModalResult(ModalResult::Cancel);
        });
        base.SetFiles();
    }

    //! Selects exactly the row of the general list with the caption (and, when given, the first sub-item).
    static bool selectRow(TfrmBase& browser, const QString& caption, const QString& first = {})
    {
        // Clearing first is what makes the selection exactly one row. When no row matches, nothing
        // is left selected and the result is false.
        browser.lvGeneral->clearSelection();
        for (int index = 0; index < browser.lvGeneral->count(); ++index) {
            ui::TListItem* row = browser.lvGeneral->item(index);
            // The search stops at the first match from the top. In a file listing the first
            // sub-item is the version: "payroll/2026/jan.dat" with "0" picks version 0, while the
            // name alone picks whichever version is listed first.
            if (row->Caption() == caption && (first.isEmpty() || row->SubItem(0) == first)) {
                row->setSelected(true);
                return true;
            }
        }
        return false;
    }
};

// Two searches run in one session on purpose: the second opens the dialog again to show that it
// remembers the first one's criteria, and then checks that a search for a lock does not overwrite
// them.
TEST_F(FileDialogsEndToEnd, TheFileSearchListsThroughTheBrowserAndFindsALock)
{
    // A fatal assertion inside start() returns just from start(); the macro around it makes the
    // test stop as well.
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    TfrmMain* main = base->frmMainRef();
    std::vector<QString> selected;
    // Replaced by a recorder, so the test can see which window the search asks to bring forward.
    main->Intf()->SelectWorkingWindow = [&selected](const QString& caption) { selected.push_back(caption); };

    bool found = false;
    whenShown<TfrmFileWiz1>(m_pollers.get(), [&](TfrmFileWiz1& dialog) {
        dialog.chkVSET->setChecked(true);
        dialog.cbxVSET->setCurrentIndex(dialog.cbxVSET->findText("PRIMARY1"));
        // setCurrentIndex does not emit Qt's activated signal, which marks a choice made by the
        // user. The handler is therefore called directly, and the wait below is for the FSETs it
        // requests.
        dialog.cbxVSETChange();
        // findText gives -1 when the entry is absent and 0 for the first entry, so "> 0" asks for
        // DATA to be there and to stand below at least one other entry.
        found = QTest::qWaitFor([&] { return dialog.cbxFSET->findText("DATA") > 0; }, kWaitMs);
        dialog.cbxFSET->setCurrentIndex(dialog.cbxFSET->findText("DATA"));
        dialog.edtFileName->setText("payroll/*");
        dialog.btnFind->click();
        // If Find left the dialog open, cancelling lets fileSearchCommand end, and the checks
        // below report the failure.
        if (dialog.modalResult() == ModalResult::None)
            dialog.setModalResult(ModalResult::Cancel);
    });
    fileSearchCommand(*main);
    EXPECT_TRUE(found) << serverOutput();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return cursorIsDefault() && base->lvGeneral->findCaption("payroll/2026/jan.dat"); }, kWaitMs))
        << serverOutput();
    // The test set just the VSET, the FSET and the name. /VERSION=0 and /ORDER=ANY come from the
    // dialog's own starting values, and the name is not part of the qualifiers.
    EXPECT_EQ(base->FileQualifiers, " /VERSION=0 /VSET=PRIMARY1 /FSET=DATA /ORDER=ANY");
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), "Arkelon Resources");
    EXPECT_EQ(main->FileSearch.FSET, "DATA");

    bool closed = false;
    whenShown<TfrmFileWiz1>(m_pollers.get(), [&](TfrmFileWiz1& dialog) {
        EXPECT_EQ(dialog.edtFileName->text(), "payroll/*");
        // With the locked choice on, the name box takes 40.1 instead of a file name; the same
        // number comes back as the first sub-item of the row that is found.
        dialog.chkLocked->setChecked(true);
        dialog.edtFileName->setText("40.1");
        dialog.btnFind->click();
        // Here the dialog is given time to close after Find, whereas the first search looked at
        // its result right after the click.
        closed = QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, kWaitMs);
        if (!closed)
            dialog.setModalResult(ModalResult::Cancel);
    });
    fileSearchCommand(*main);
    EXPECT_TRUE(closed) << serverOutput();
    EXPECT_EQ(base->ListKind, 19);
    // Fatal, because the lines below read item(0).
    ASSERT_EQ(base->lvGeneral->count(), 1);
    EXPECT_EQ(base->lvGeneral->item(0)->Caption(), "DB1.T.0001.0001");
    EXPECT_EQ(base->lvGeneral->item(0)->SubItems(), (QStringList{"40.1", "SQLDATA", "SQLBK"}));
    EXPECT_EQ(base->statusText(), " 1 locked file found");
    EXPECT_EQ(main->FileSearch.FileName, "payroll/*"); // a locked search leaves the criteria
    EXPECT_TRUE(m_boxes.records().empty());
}

// The storage manager filters by where copies lie: searched in Archive with no copy in Primary, and on the shelf.
TEST_F(FileDialogsEndToEnd, TheFileSearchFiltersByDirectoryCopiesAndLevel)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    TfrmMain* main = base->frmMainRef();
    // This test does not look at which window is chosen, so a function that does nothing takes the
    // place of the real one.
    main->Intf()->SelectWorkingWindow = [](const QString&) {};

    // Sets the widest criteria first, every name in every group, then lets criteria() narrow them,
    // so a name or group kept from an earlier search cannot affect the result. True when "Notes &
    // <drafts>.txt" is listed, a file that both searches below must find.
    auto search = [&](const std::function<void(TfrmFileWiz1&)>& criteria) {
        whenShown<TfrmFileWiz1>(m_pollers.get(), [&](TfrmFileWiz1& dialog) {
            dialog.edtFileName->setText("*");
            dialog.cbxGroup->setCurrentText("*");
            criteria(dialog);
            dialog.btnFind->click();
            if (dialog.modalResult() == ModalResult::None)
                dialog.setModalResult(ModalResult::Cancel);
        });
        fileSearchCommand(*main);
        return QTest::qWaitFor(
            [&] { return cursorIsDefault() && base->lvGeneral->findCaption("Notes & <drafts>.txt"); }, kWaitMs);
    };

    EXPECT_TRUE(search([](TfrmFileWiz1& dialog) {
        // click() toggles, so it is used just when the box is off; a box already on from the
        // dialog's state would otherwise be switched off.
        if (!dialog.chkDir->isChecked())
            dialog.chkDir->click();
        // QButtonGroup finds a button by its id, here 2, and click() raises the signals that a
        // user's click would.
        dialog.rgDir.items->button(2)->click(); // Archive
        dialog.rgPrimary.setItemIndex(FileSearchChoice::NotIn);
    })) << serverOutput();
    // The two qualifiers are searched for as one string, which also fixes their order and that
    // nothing stands between them.
    EXPECT_NE(base->FileQualifiers.find(" /DIRECTORY=ARCHIVE /NOPRIMARY_EXISTS"), std::string::npos)
        << base->FileQualifiers;
    // The rows that must be absent show that the storage manager applied the filter, and not
    // merely that the dialog sent it.
    EXPECT_EQ(base->lvGeneral->findCaption("payroll/2026/jan.dat"), nullptr);
    EXPECT_EQ(base->lvGeneral->findCaption("DB1.T.0001.0001"), nullptr);

    EXPECT_TRUE(search([](TfrmFileWiz1& dialog) {
        dialog.chkLevel->click();
        dialog.cbxLevel->setCurrentText("Shelf");
    })) << serverOutput();
    // The dialog shows the level as "Shelf" but sends the letter S. Looking for this qualifier
    // alone keeps the check independent of what the first search left in the others.
    EXPECT_NE(base->FileQualifiers.find(" /LEVEL=S"), std::string::npos) << base->FileQualifiers;
    EXPECT_EQ(base->lvGeneral->findCaption("payroll/2026/jan.dat"), nullptr);
    EXPECT_TRUE(m_boxes.records().empty());
}

// A retention of days is raised through Set File and reads back as the new lowest choice; one kept forever stays.
TEST_F(FileDialogsEndToEnd, SetFileOnlyRaisesTheRetention)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOnListingAllFiles();
    ASSERT_NE(base, nullptr);

    ASSERT_TRUE(selectRow(*base, "DB1.T.0001.0001"));
    const QString closedWith = setFiles(*base, [](TfrmSetFile& dialog) {
        dialog.chkRetention->click();
        EXPECT_FALSE(dialog.radDefault->isEnabled());
        // The lowest choice follows the days already stored: 30 before the change and 45 after it.
        // A QSpinBox pulls a value below its minimum up to the minimum, so setting 20 here would
        // give 30; 45 lies above it and is kept.
        EXPECT_EQ(dialog.spnDays->minimum(), 30);
        dialog.spnDays->setValue(45);
    });
    EXPECT_EQ(closedWith, "Modified") << serverOutput();

    // Selected afresh, because the helper acts on the browser's current selection and the list may
    // have been filled again after Set.
    ASSERT_TRUE(selectRow(*base, "DB1.T.0001.0001"));
    // Stays -1 if the dialog is not shown, so the comparison with 45 then fails.
    int lowest = -1;
    lookAtSetFile(*base, [&](TfrmSetFile& dialog) { lowest = dialog.spnDays->minimum(); });
    EXPECT_EQ(lowest, 45);

    ASSERT_TRUE(selectRow(*base, "payroll/2026/jan.dat", "0"));
    bool foreverKept = false;
    lookAtSetFile(*base, [&](TfrmSetFile& dialog) {
        dialog.chkRetention->click();
        // Gathered in one flag that starts as false, so a dialog that was not shown fails too. The
        // click on the retention box comes first, to show that Default and the days stay disabled
        // even when a change is asked for.
        foreverKept = dialog.radForever->isChecked() && !dialog.radDefault->isEnabled() && !dialog.spnDays->isEnabled();
    });
    EXPECT_TRUE(foreverKept);
    EXPECT_TRUE(m_boxes.records().empty());
}

// Writes one property and reads it back in a new dialog, so the value comes from the storage
// manager and not from controls that still hold it.
TEST_F(FileDialogsEndToEnd, SetFileChangesTheVersionAndItReadsBack)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOnListingAllFiles();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(selectRow(*base, "payroll/2026/jan.dat", "0"));
    const QString closedWith = setFiles(*base, [](TfrmSetFile& dialog) {
        // The checkbox marks the property as one to change; the value is chosen after it.
        dialog.chkATF->click();
        dialog.cbxATF->setCurrentText("Low");
    });
    EXPECT_EQ(closedWith, "Modified") << serverOutput();

    ASSERT_TRUE(selectRow(*base, "payroll/2026/jan.dat", "0"));
    QString atf;
    // Read without clicking the checkbox: the box already shows the stored value once the dialog
    // has read it in.
    lookAtSetFile(*base, [&](TfrmSetFile& dialog) { atf = dialog.cbxATF->currentText(); });
    EXPECT_EQ(atf, "Low");
    EXPECT_TRUE(m_boxes.records().empty());
}

// One FSET goes through three dialogs in turn: created with 20 percent, set to 30, then read back
// through its properties. Each step needs F1 listed and selected by the step before it.
TEST_F(FileDialogsEndToEnd, CreateFSETAndSetItsUpdatePercent)
{
    ASSERT_NO_FATAL_FAILURE(start(StorageManager::Running, {}, true));
    TfrmBase* base = signOn();
    ASSERT_NE(base, nullptr);
    ui::TTreeNode* fsets = TfrmBase::FindChildNode(TfrmBase::FindChildNode(base->tnVSETs, "PRIMARY1"), "FSETs");
    ASSERT_NE(fsets, nullptr);
    // Selecting the node makes the browser list the FSETs of PRIMARY1; DATA appearing in the list
    // shows that they have arrived.
    base->tvQNObjects->setSelected(fsets);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cursorIsDefault() && base->lvGeneral->findCaption("DATA"); }, kWaitMs));

    // Queued before the box appears. It is the one box of the whole test, as the count at the end
    // confirms: Create reports success in a box, while Set does so through Hint alone.
    m_boxes.answer(ModalResult::Ok);
    QString created;
    whenShown<TfrmFSNew>(m_pollers.get(), [&](TfrmFSNew& dialog) {
        dialog.edtFSET->setText("F1");
        // keyClicks sends real key events, so the edit box treats the text as typed by a user;
        // setText does not emit textEdited.
        QTest::keyClicks(dialog.Props->edtSize, "10");
        dialog.Props->cbxSize->setCurrentText("MB");
        QTest::keyClicks(dialog.Props->edtUpdate, "20");
        dialog.chkContiguous->click();
        dialog.btnCreate->click();
        // After a successful Create the dialog stays open and its Cancel button reads "Done". That
        // caption is the sign to wait for, since no modal result is set.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.btnCancel->text() == "Done"; }, kWaitMs));
        created = dialog.Hint;
        // This just closes the dialog; the FSET exists by now and is not undone.
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->CreateFSET();
    EXPECT_EQ(created, "Modified") << serverOutput();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cursorIsDefault() && base->lvGeneral->findCaption("F1"); }, kWaitMs));

    ASSERT_TRUE(selectRow(*base, "F1"));
    QString set;
    whenShown<TfrmFSSet>(m_pollers.get(), [&](TfrmFSSet& dialog) {
        // Cancel becomes enabled once the FSET's values are in. On a timeout the dialog is closed
        // and `set` stays empty, which fails the check below.
        if (!QTest::qWaitFor([&] { return dialog.btnCancel->isEnabled(); }, kWaitMs)) {
            dialog.setModalResult(ModalResult::Cancel);
            return;
        }
        // Typed keys are added to the text already there: without clearing, 30 typed after the
        // stored 20 would give 2030.
        dialog.Props->edtUpdate->clear();
        QTest::keyClicks(dialog.Props->edtUpdate, "30");
        dialog.btnSet->click();
        // Set closes the dialog by itself, unlike Create, so here the modal result is the thing to
        // wait for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.modalResult() != ModalResult::None; }, kWaitMs));
        set = dialog.Hint;
        if (dialog.modalResult() == ModalResult::None)
            dialog.setModalResult(ModalResult::Cancel);
    });
    base->SetFSETs();
    EXPECT_EQ(set, "Modified") << serverOutput();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cursorIsDefault() && base->lvGeneral->findCaption("F1"); }, kWaitMs));

    ASSERT_TRUE(selectRow(*base, "F1"));
    QString update;
    whenShown<TfrmFSProps>(m_pollers.get(), [&](TfrmFSProps& dialog) {
        // A value in the first row shows that the properties have arrived; reading the grid
        // earlier would find empty cells.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.value(0).isEmpty(); }, kWaitMs));
        for (int row = 0; row < dialog.grdProps->rowCount(); ++row) {
            // The row is found by its label, so the check does not depend on the order of the
            // properties.
            if (dialog.grdProps->item(row, 0)->text() == "Update percent:")
                update = dialog.value(row);
        }
        dialog.setModalResult(ModalResult::Cancel);
    });
    base->ShowFSETProps();
    EXPECT_EQ(update, "30%");
    ASSERT_EQ(m_boxes.records().size(), 1u);
    EXPECT_EQ(m_boxes.records()[0].text, "The new file set was successfully created.");
}

} // namespace
