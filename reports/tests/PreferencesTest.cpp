// The preferences dialog on the fake shell: what it shows, the shift normalisation, its two choosers and the
// save with its questions, by OK and by Apply.
#include "FakeShell.h"

#include "reports/Preferences.h"

#include "ui/FileChooser.h"
#include "ui/testing/Screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>

namespace arkeo::testing {
namespace {

// The data source most tests edit. It has a prefix and counts of its own, while AAA has none and
// shows the defaults.
const std::string Ark1Key = "Software\\Quorvane\\HG\\Systems\\ARK1";

//! A box closed without pressing any of its buttons.
class UnansweredBoxes final : public ui::DialogResponder
{
public:
    // Takes over as responder on construction and puts the previous one back on destruction, so
    // boxes shown in its block are recorded here and not in m_boxes. Nested responders must end in
    // reverse order, or the wrong one is restored.
    UnansweredBoxes() : m_previous(ui::setDialogResponder(this)) {}
    ~UnansweredBoxes() override { ui::setDialogResponder(m_previous); }
    ui::ModalResult message(const ui::MessageRequest& request) override
    {
        texts.push_back(request.text);
        // None is neither Yes nor No, so the calling code has to decide what an unanswered
        // question means.
        return ui::ModalResult::None;
    }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }
    std::vector<QString> texts;

private:
    // Not owned; it has to outlive this object.
    ui::DialogResponder* m_previous;
};

//! Routes the file choosers to one answer while it lives, and keeps the request.
class ChooserAnswer
{
public:
    // The installed function holds this object's address, so the object must stay where it is
    // until its destructor puts the old chooser back. An answer of nullopt plays a cancelled
    // chooser.
    explicit ChooserAnswer(std::optional<QString> answer)
    {
        m_previous = ui::setFileChooser([this, answer](QWidget*, const ui::FileRequest& request) {
            asked = request;
            // The type is spelled out because a string list and nullopt have no common type for
            // the conditional.
            return answer ? std::optional<QStringList>(QStringList{*answer}) : std::nullopt;
        });
    }
    ~ChooserAnswer() { ui::setFileChooser(m_previous); }
    ui::FileRequest asked;

private:
    ui::FileChooser m_previous;
};

// Fills the registry before a test opens the main window or the dialog, since both read their
// values from it. A test that needs other contents must change them before that point.
class PreferencesTest : public MainWindowTest
{
protected:
    PreferencesTest()
    {
        m_registry.writeString(Ark1Key, "DefaultPrefix", "ak");
        m_registry.writeDword(Ark1Key, "Libraries", 3);
        m_registry.writeDword(Ark1Key, "Devices", 6);
        // AAA is written after ARK1 but sorts before it, so index 0 of the data source box is AAA
        // and index 1 is ARK1. The tests rely on these positions.
        const std::string other = "Software\\Quorvane\\HG\\Systems\\AAA";
        m_registry.writeString(other, "QNName", "AAA");
        m_registry.writeString(other, "DataPath", "/var/perf/aaa");
        m_registry.writeString(PluginKey, "1stShift", "08:00-15:59");
        m_registry.writeString(PluginKey, "2ndShift", "16:00-23:59");
        m_registry.writeString(PluginKey, "3rdShift", "00:00-07:59");
        m_registry.writeString(PluginKey, "All", "00:00-23:59");
    }

    // A value that cannot be read gives "(missing)", which keeps it apart from one stored as an
    // empty text.
    std::string stored(const std::string& key, const char* name)
    {
        platform::Result<std::string> text = m_registry.readString(key, name);
        return text ? *text : "(missing)";
    }

    // Just builds the path; a test that needs the folder creates it itself.
    QString folder(const char* name) { return QString::fromStdString((m_folder.path() / name).string()); }

    FakeShell m_shell;
};

TEST_F(PreferencesTest, ShowsTheShiftsAndTheFirstDataSourceWithApplyDisabled)
{
    TfrmMain* main = open(m_shell);
    TfrmPreferences preferences(main);
    EXPECT_EQ(preferences.windowTitle(), QStringLiteral("Arkelon/Efficiency Observer Preferences"));
    EXPECT_EQ(preferences.medShift1->text(), QStringLiteral("08:00-15:59"));
    EXPECT_EQ(preferences.medShift3->text(), QStringLiteral("00:00-07:59"));
    EXPECT_EQ(preferences.medFullDay->text(), QStringLiteral("00:00-23:59"));
    EXPECT_EQ(preferences.medShift2->toolTip(), QStringLiteral("Set the time range for shift 2."));
    ASSERT_EQ(preferences.cbDataSource->count(), 2);
    EXPECT_EQ(preferences.cbDataSource->itemText(0), QStringLiteral("AAA")); // sorted
    // Stored without a separator at the end and shown with one.
    EXPECT_EQ(preferences.edtDataPath->text(), QStringLiteral("/var/perf/aaa/"));
    EXPECT_EQ(preferences.edtPrefix->text(), QStringLiteral("qn")); // the default of a missing prefix
    EXPECT_FALSE(preferences.btnApply->isEnabled());
    EXPECT_FALSE(preferences.btnHiddenOK->isVisible());

    // Another data source shows its values, and they become the current ones.
    preferences.cbDataSource->setCurrentIndex(1);
    EXPECT_EQ(preferences.edtPrefix->text(), QStringLiteral("ak"));
    EXPECT_EQ(preferences.seLibraries->value(), 3);
    EXPECT_EQ(preferences.seDevices->value(), 6);
    // Choosing a data source also changes the state shared by the whole plug-in, not just the
    // fields of this dialog.
    EXPECT_EQ(pluginState().Current.DefaultPrefix, "ak");
    EXPECT_EQ(pluginState().Current.DataPath, (m_folder.path() / "data").string() + "/");

    // The counts stay within what the data files can number.
    preferences.seLibraries->setValue(0);
    // The spin boxes bring values outside their range to the nearest limit: 0 becomes 1, and 1000
    // becomes 255.
    preferences.seDevices->setValue(1000);
    EXPECT_EQ(preferences.seLibraries->value(), 1);
    EXPECT_EQ(preferences.seDevices->value(), 255);

    preferences.edtPrefix->setText(QStringLiteral("ab"));
    EXPECT_TRUE(preferences.btnApply->isEnabled());
    preferences.show();
    EXPECT_FALSE(ui::testing::saveScreenshot(preferences, QStringLiteral("arkeo-preferences")).isEmpty());
}

TEST_F(PreferencesTest, LeavingAShiftEditNormalisesIt)
{
    TfrmMain* main = open(m_shell);
    TfrmPreferences preferences(main);
    // A start moves back to the beginning of its quarter hour and an end forward to the last
    // minute of its own: 08:10 becomes 08:00, and 16:20 becomes 16:29. 24:00 is taken as the last
    // quarter of the day. Each side is handled by itself, so a range past midnight such as
    // 23:45-00:14 stays as it is.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"08:10-16:20", "08:00-16:29"}, {"24:00-24:00", "23:45-23:59"}, {"00:00-23:59", "00:00-23:59"},
        {"23:59-00:00", "23:45-00:14"}, {"25:00-26:00", "25:00-26:00"}, // does not read: kept
        {"08:61-09:00", "08:61-09:00"},
    };
    for (const auto& c : cases) {
        // Setting the text from code does not signal the end of editing, so the step is called
        // directly here.
        preferences.medShift2->setText(QLatin1String(c.typed));
        preferences.ShiftExit(preferences.medShift2);
        EXPECT_EQ(preferences.medShift2->text(), QLatin1String(c.shown)) << c.typed;
    }

    // The edit's end of editing runs the same step.
    preferences.medShift1->setText(QStringLiteral("08:10-16:20"));
    emit preferences.medShift1->editingFinished();
    EXPECT_EQ(preferences.medShift1->text(), QStringLiteral("08:00-16:29"));
}

TEST_F(PreferencesTest, SavingWritesTheShiftsAndTheDataSourceValues)
{
    TfrmMain* main = open(m_shell);
    TfrmPreferences preferences(main);
    // Makes ARK1 the data source being edited; the save writes the path, prefix and counts to its
    // key.
    preferences.cbDataSource->setCurrentIndex(1);
    // The folder must exist, or the save would stop to ask whether to create it, and this test
    // expects no boxes.
    std::filesystem::create_directories(m_folder.path() / "perf");
    preferences.edtDataPath->setText(folder("perf")); // no trailing separator
    preferences.edtPrefix->setText(QStringLiteral("xy"));
    preferences.seLibraries->setValue(4);
    preferences.medShift1->setText(QStringLiteral("07:00-14:59"));
    // Written after the dialog has read its values, so this text can survive just if the save
    // leaves the layout path alone.
    m_registry.writeString(Ark1Key, "LayoutPath", "/kept/layouts/");
    preferences.edtLayoutPath->clear();
    EXPECT_TRUE(preferences.SaveSettings());
    EXPECT_EQ(stored(Ark1Key, "DataPath"), (m_folder.path() / "perf").string() + "/");
    EXPECT_EQ(stored(Ark1Key, "DefaultPrefix"), "xy");
    EXPECT_EQ(stored(Ark1Key, "LayoutPath"), "/kept/layouts/"); // an empty layout path writes nothing
    EXPECT_EQ(m_registry.readDword(Ark1Key, "Libraries").valueOr(0), 4u);
    // The device count was not edited, and the save keeps it at 6.
    EXPECT_EQ(m_registry.readDword(Ark1Key, "Devices").valueOr(0), 6u);
    EXPECT_EQ(stored(std::string(PluginKey), "1stShift"), "07:00-14:59");
    EXPECT_EQ(stored(std::string(PluginKey), "All"), "00:00-23:59");
    EXPECT_TRUE(m_boxes.texts().empty());

    // A layout path is stored with its separator; the other data source is untouched.
    std::filesystem::create_directories(m_folder.path() / "layouts");
    preferences.edtLayoutPath->setText(folder("layouts"));
    EXPECT_TRUE(preferences.SaveSettings());
    EXPECT_EQ(stored(Ark1Key, "LayoutPath"), (m_folder.path() / "layouts").string() + "/");
    // The dialog showed "qn" for AAA, but that default was never stored.
    EXPECT_EQ(stored("Software\\Quorvane\\HG\\Systems\\AAA", "DefaultPrefix"), "(missing)");
}

TEST_F(PreferencesTest, FoldersThatDoNotExistAreCreatedOnlyWhenTheAnswerIsYes)
{
    TfrmMain* main = open(m_shell);
    TfrmPreferences preferences(main);
    // Both folders lie under "new", which does not exist either, so creating one means creating
    // its parent too.
    const QString missingData = folder("new/data");
    const QString missingLayouts = folder("new/layouts");
    preferences.edtDataPath->setText(missingData);
    preferences.edtLayoutPath->setText(missingLayouts);
    const QString dataQuestion = QStringLiteral("The data path directory does not exist.\nDo you wish to create it?");
    const QString layoutQuestion = QStringLiteral("The layout directory does not exist.\nDo you wish to create it?");
    const QString notSaved = QStringLiteral("Preferences will not be saved.");

    // The answers are used in order: No to the data folder, then Ok to the notice. The refusal
    // ends the save, so the layout folder is not asked about.
    m_boxes.answer(ui::ModalResult::No).answer(ui::ModalResult::Ok);
    EXPECT_FALSE(preferences.SaveSettings());
    EXPECT_EQ(m_boxes.texts(), (std::vector<QString>{dataQuestion, notSaved}));
    EXPECT_EQ(m_boxes.records()[0].buttons, (ui::Buttons{ui::ModalResult::Yes, ui::ModalResult::No}));
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "new"));
    EXPECT_EQ(stored(std::string(PluginKey), "1stShift"), "08:00-15:59");

    // Yes to the data folder, No to the layout folder: still nothing saved.
    m_boxes.answer(ui::ModalResult::Yes).answer(ui::ModalResult::No).answer(ui::ModalResult::Ok);
    // The shift is changed so that the registry would show it if any part of the save went through
    // before the folders were settled.
    preferences.medShift1->setText(QStringLiteral("09:00-16:59"));
    EXPECT_FALSE(preferences.SaveSettings());
    const std::vector<QString> texts = m_boxes.texts();
    // The box texts add up over the whole test; the first two belong to the save before.
    EXPECT_EQ(std::vector<QString>(texts.begin() + 2, texts.end()),
              (std::vector<QString>{dataQuestion, layoutQuestion, notSaved}));
    // The folder made by the first Yes stays although the save was then refused.
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.path() / "new" / "data"));
    EXPECT_EQ(stored(std::string(PluginKey), "1stShift"), "08:00-15:59");

    // A question closed without an answer counts as No.
    {
        UnansweredBoxes unanswered;
        EXPECT_FALSE(preferences.SaveSettings());
        // The data folder exists by now, so the layout question is the first to come.
        EXPECT_EQ(unanswered.texts, (std::vector<QString>{layoutQuestion, notSaved}));
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "new" / "layouts"));

    // One answer is enough: the last missing folder is created, the save goes through, and the
    // shift typed earlier is stored at last.
    m_boxes.answer(ui::ModalResult::Yes);
    EXPECT_TRUE(preferences.SaveSettings());
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.path() / "new" / "layouts"));
    EXPECT_EQ(stored(std::string(PluginKey), "1stShift"), "09:00-16:59");
}

TEST_F(PreferencesTest, RefusalsKeepTheDialogOpenAndApplyDisablesItself)
{
    TfrmMain* main = open(m_shell);
    // In order: the unreadable shift, the blank data path, No to creating the missing folder, and
    // the notice that nothing is saved.
    m_boxes.answer(ui::ModalResult::Ok)
        .answer(ui::ModalResult::Ok)
        .answer(ui::ModalResult::No)
        .answer(ui::ModalResult::Ok);
    // Triggering the menu item returns after the dialog has closed, so the steps are queued first
    // and run from the dialog's own event loop. They end with Cancel; without it the trigger would
    // not return.
    QTimer::singleShot(0, main, [&] {
        auto* preferences = main->findChild<TfrmPreferences*>();
        ASSERT_NE(preferences, nullptr);
        // An unreadable shift is named and nothing is stored.
        preferences->medShift3->setText(QStringLiteral("00:00-29:00"));
        // OK with an unreadable shift has to leave the dialog open, since the steps below go on
        // using it.
        preferences->btnOK->click();
        preferences->medShift3->setText(QStringLiteral("00:00-07:59"));
        // Apply after an empty, then a missing data path: the boxes, and Apply disabled either way.
        preferences->edtDataPath->clear();
        // Clearing the path counts as an edit and enables Apply, which the click then needs to
        // have any effect.
        ASSERT_TRUE(preferences->btnApply->isEnabled());
        preferences->btnApply->click();
        EXPECT_FALSE(preferences->btnApply->isEnabled());
        // A new edit enables Apply again after the refused attempt, so the second click reaches
        // the question about the missing folder.
        preferences->edtDataPath->setText(folder("absent"));
        preferences->btnApply->click();
        EXPECT_FALSE(preferences->btnApply->isEnabled());
        EXPECT_TRUE(preferences->isVisible());
        preferences->btnCancel->click();
    });
    main->Preferences1->trigger();
    EXPECT_EQ(m_boxes.texts(), (std::vector<QString>{
                                   QStringLiteral("The 3rd shift time range must have the form HH:MM-HH:MM."),
                                   QStringLiteral("The data path directory may not be blank."),
                                   QStringLiteral("The data path directory does not exist.\nDo you wish to create it?"),
                                   QStringLiteral("Preferences will not be saved.")}));
    // The value from the registry setup: neither the unreadable text nor anything from the refused
    // Apply was written.
    EXPECT_EQ(stored(std::string(PluginKey), "3rdShift"), "00:00-07:59");
    // The dialog is gone once the menu action has returned, so opening it again cannot find an old
    // one.
    EXPECT_EQ(main->findChild<TfrmPreferences*>(), nullptr);
}

TEST_F(PreferencesTest, WithoutDataSourcesOnlyTheShiftsAreSaved)
{
    m_registry.deleteTree(Ark1Key);
    m_registry.deleteTree("Software\\Quorvane\\HG\\Systems\\AAA");
    m_registry.deleteTree(std::string(PluginKey)); // saving creates the plug-in's key
    // The parent key must still be there, so that the list is empty for want of data sources and
    // not because the registry cannot be read; the next test shows that the two look different.
    ASSERT_TRUE(m_registry.keyExists(SystemsKey));
    TfrmMain* main = open(m_shell);
    TfrmPreferences preferences(main);
    ASSERT_EQ(preferences.cbDataSource->count(), 1);
    EXPECT_EQ(preferences.cbDataSource->currentText(), QStringLiteral("(none)"));
    EXPECT_TRUE(preferences.edtDataPath->text().isEmpty());
    // A blank data path refuses the save, so one is filled in although no data source will receive
    // it.
    preferences.edtDataPath->setText(folder("data"));
    // With the plug-in's key gone there are no stored shifts, and an unreadable range would be
    // refused.
    for (QLineEdit* shift :
         {preferences.medShift1, preferences.medShift2, preferences.medShift3, preferences.medFullDay})
        shift->setText(QStringLiteral("01:00-02:59"));
    EXPECT_TRUE(preferences.SaveSettings());
    EXPECT_EQ(stored(std::string(PluginKey), "2ndShift"), "01:00-02:59");
    EXPECT_EQ(stored(std::string(PluginKey), "DataPath"), "(missing)");
    // The entry "(none)" is a display text and must not become a key when saving.
    EXPECT_TRUE(m_registry.subkeyNames(SystemsKey).empty());
}

TEST_F(PreferencesTest, ARegistryThatCannotBeWrittenRefusesTheSave)
{
    // The registry file lies in a folder that does not exist, so nothing can be read from it or
    // written to it.
    platform::Registry broken(m_folder.path() / "no-such-folder" / "registry.db");
    TfrmMain* main = RunPlugin(&m_shell.host, m_shell.pointer, {broken});
    m_mains.emplace_back(main);
    TfrmPreferences preferences(main);
    // Not even "(none)" is listed here, unlike a registry that can be read but has no data
    // sources.
    EXPECT_EQ(preferences.cbDataSource->count(), 0);
    // The path and the shifts are made valid so that the registry is the one reason left for the
    // refusal.
    preferences.edtDataPath->setText(folder("data"));
    for (QLineEdit* shift :
         {preferences.medShift1, preferences.medShift2, preferences.medShift3, preferences.medFullDay})
        shift->setText(QStringLiteral("01:00-02:59"));
    m_boxes.answer(ui::ModalResult::Ok);
    EXPECT_FALSE(preferences.SaveSettings());
    EXPECT_EQ(m_boxes.texts(), std::vector<QString>{QStringLiteral("Unable to use registry.")});
}

TEST_F(PreferencesTest, TheChoosersFillThePathsAndThePrefix)
{
    TfrmMain* main = open(m_shell);
    TfrmPreferences preferences(main);
    preferences.cbDataSource->setCurrentIndex(1);
    const QString dataFolder = folder("data");
    {
        // A file is picked, but the path takes just its folder. The name "qn0103.PDF" has the form
        // of a data file, so its letters also replace the prefix "ak". Each block ends by putting
        // the previous chooser back.
        ChooserAnswer chosen(dataFolder + QStringLiteral("/qn0103.PDF"));
        preferences.btnDataPath->click();
        EXPECT_EQ(chosen.asked.title, QStringLiteral("Arkelon/EO Data Path Selection"));
        EXPECT_EQ(chosen.asked.filter, QStringLiteral("Arkelon/EO  files|*.PDF;*.VDF;*.VNF|Any File|*.*"));
        // The chooser opens in the data path shown at the time.
        EXPECT_EQ(chosen.asked.folder, dataFolder + QStringLiteral("/"));
        EXPECT_EQ(preferences.edtDataPath->text(), dataFolder + QStringLiteral("/"));
        EXPECT_EQ(preferences.edtPrefix->text(), QStringLiteral("qn"));
    }
    {
        preferences.edtPrefix->setText(QStringLiteral("zz"));
        // The name "abc.PDF" has no digits after its letters, so no prefix is taken from it and
        // "zz" stays, while the folder is still used.
        ChooserAnswer chosen(QStringLiteral("/elsewhere/abc.PDF"));
        preferences.btnDataPath->click();
        EXPECT_EQ(preferences.edtDataPath->text(), QStringLiteral("/elsewhere/"));
        EXPECT_EQ(preferences.edtPrefix->text(), QStringLiteral("zz"));
    }
    {
        // A cancelled chooser leaves the layout path as it was, and the next block uses that path
        // as its starting folder.
        ChooserAnswer cancelled(std::nullopt);
        preferences.btnLayoutPath->click();
        EXPECT_EQ(preferences.edtLayoutPath->text(), dataFolder + QStringLiteral("/"));
    }
    {
        // The layout path is chosen as a folder, not through a file in it, so the whole answer is
        // kept and gets the separator at its end.
        ChooserAnswer chosen(QStringLiteral("/srv/layouts"));
        preferences.btnLayoutPath->click();
        EXPECT_EQ(chosen.asked.kind, ui::FileRequest::Kind::Directory);
        EXPECT_TRUE(chosen.asked.mayCreate);
        EXPECT_EQ(chosen.asked.folder, dataFolder + QStringLiteral("/"));
        EXPECT_EQ(preferences.edtLayoutPath->text(), QStringLiteral("/srv/layouts/"));
    }
}

} // namespace
} // namespace arkeo::testing
