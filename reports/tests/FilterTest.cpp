/*
 * Drives the filter dialog over a small generated log and checks both what it shows and what it
 * leaves in the lists it was given. A test prepares the map of lists, opens a dialog on it, picks
 * an entry and then a field's row, and edits on the page that row opens. The row shows the edited
 * text at once, while the map changes only when another entry is chosen or when OK or Clear All is
 * clicked. Dialogs opened one after another in a test share that map, so the later one shows what
 * the earlier one stored.
 */
#include "FakeShell.h"

#include "reports/ALogFilter.h"
#include "reports/Filter.h"
#include "reports/actlog/TALog.h"

#include "sim/actlog/ActLogGenerator.h"
#include "ui/Beep.h"
#include "ui/ListView.h"
#include "ui/testing/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

namespace arkeo::testing {
namespace {

// Field indexes count from 0 in this order, so POSITION is 3 here and REQUEST_TIME is 3 in the
// shelf record.
constexpr int32_t VolumeType = 12; // DRIVE, VOLUME, VSET, POSITION (numeric), ...
constexpr int32_t ShelfType = 13;  // SHELF, VOLUME, OPERATOR, REQUEST_TIME (date)

//! The dialog over a generated log, the browser's lists kept here; the US locale, as the browser's tests.
class FilterTest : public MainWindowTest
{
protected:
    FilterTest()
    {
        // The default locale belongs to the whole process, so the destructor puts the system's
        // back for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        actloggen::Generator generator(3, m_dictionary);
        std::vector<actloggen::Record> records;
        for (int i = 0; i < 20; ++i)
            records.push_back(generator.next());
        m_path = m_folder.path() / actloggen::fileName("ACT", 2001, 45, 0, 0, 0);
        actloggen::writeFile(m_path, m_dictionary, records);
        // The records must be in the file before the log is opened on it.
        m_log = std::make_unique<actlog::TALog>(m_path);
    }
    ~FilterTest() override { QLocale::setDefault(QLocale::system()); }

    // The dialog works on the fixture's log and map, not on copies of the map, so it must be gone
    // before the fixture is. The types given here follow the "Header" entry, which the dialog adds
    // itself.
    std::unique_ptr<TfrmFilter> dialog()
    {
        const std::vector<FilterEntry> types = {{QStringLiteral("VOLUME (12)"), VolumeType},
                                                {QStringLiteral("SHELF_REQUEST (13)"), ShelfType}};
        return std::make_unique<TfrmFilter>(nullptr, *m_log, m_filters, types, m_fileStart, m_fileEnd);
    }

    // Null when no row has this caption. EXPECT records the failure but lets the helper return,
    // since ASSERT needs a void function, so callers must check the result.
    static ui::TListItem* row(TfrmFilter& form, const char* field)
    {
        ui::TListItem* item = form.lvFilterFields->findCaption(QString::fromLatin1(field));
        EXPECT_NE(item, nullptr) << field;
        return item;
    }

    // Clearing first leaves the named row as the one selected, and its selection is what opens the
    // page.
    static void choose(TfrmFilter& form, const char* field)
    {
        form.lvFilterFields->clearSelection();
        if (ui::TListItem* item = row(form, field))
            item->setSelected(true);
    }

    // Sub-items count from 0 after the caption, so sub-item 2 is column 3 of the list, the one
    // whose width is tested below.
    static QString filterText(TfrmFilter& form, const char* field)
    {
        ui::TListItem* item = row(form, field);
        return item ? item->SubItem(2) : QString();
    }

    // Finds the entry by its record type, 0 for the header. Choosing the entry already shown sends
    // no change signal, so nothing is saved by it.
    static void chooseEntry(TfrmFilter& form, int32_t type)
    {
        form.cbSelectedRecs->setCurrentIndex(form.cbSelectedRecs->findData(type));
    }

    actloggen::Dictionary m_dictionary = actloggen::sampleDictionary();
    std::filesystem::path m_path;
    std::unique_ptr<actlog::TALog> m_log;
    // Keyed by record type, with 0 for the header. Reading with [] adds an empty list, so tests
    // ask count() or empty() first where absence matters.
    FilterLists m_filters;
    // The range the date pickers start from and return to. It is handed to the dialog and need not
    // match the times of the generated records.
    QDateTime m_fileStart{QDate(2001, 2, 10), QTime(0, 0, 30)};
    QDateTime m_fileEnd{QDate(2001, 2, 14), QTime(0, 0)};
};

// Starts from lists already stored, to show how values turn into row texts and which page each
// kind of field opens.
TEST_F(FilterTest, EntriesRowsAndTheFilterTextsShown)
{
    // Index 2 is the first header field with a row, since the two fields before it have none.
    m_filters[0] = {TFieldFilterItem{0, 2, int32_t(FilterKind::Text), {"ab*", "*cd"}, {}, {}}};
    // Numeric values are a flat list of low and high pairs: 10,30 and 75,75 are shown as "10-30 75
    // ", a pair of equal ends as one number.
    m_filters[VolumeType] = {
        TFieldFilterItem{VolumeType, 3, int32_t(FilterKind::Numeric), {"10", "30", "75", "75"}, {}, {}}};
    m_filters[ShelfType] = {TFieldFilterItem{ShelfType, 3, int32_t(FilterKind::DateTime), {}, m_fileStart, m_fileEnd}};
    const auto form = dialog();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Filter Options"));
    ASSERT_EQ(form->cbSelectedRecs->count(), 3);
    EXPECT_EQ(form->cbSelectedRecs->itemText(0), QStringLiteral("Header"));
    EXPECT_EQ(form->cbSelectedRecs->itemText(2), QStringLiteral("SHELF_REQUEST (13)"));
    EXPECT_EQ(form->page(), TfrmFilter::Page::Blank);

    // The header's rows start at the account: record type and system id cannot be filtered.
    ASSERT_EQ(form->lvFilterFields->count(), 5);
    const ui::TListItem* account = form->lvFilterFields->item(0);
    EXPECT_EQ(account->Caption(), QStringLiteral("ACCOUNT"));
    // With two values, each is quoted and followed by a blank, hence the blank at the end.
    EXPECT_EQ(account->SubItems(), (QStringList{"Text", "12", "\"ab*\" \"*cd\" "}));
    EXPECT_EQ(form->lvFilterFields->item(2)->SubItem(0), QStringLiteral("Date/Time"));

    chooseEntry(*form, VolumeType);
    EXPECT_EQ(form->lvFilterFields->item(0)->Caption(), QStringLiteral("DRIVE"));
    EXPECT_EQ(row(*form, "POSITION")->SubItem(0), QStringLiteral("Numeric"));
    EXPECT_EQ(filterText(*form, "POSITION"), QStringLiteral("10-30 75 "));
    chooseEntry(*form, ShelfType);
    EXPECT_EQ(filterText(*form, "REQUEST_TIME"),
              FilterDateTimeText(m_fileStart) + QStringLiteral(" through ") + FilterDateTimeText(m_fileEnd));

    // Each row opens the page of its type with its text.
    choose(*form, "REQUEST_TIME");
    EXPECT_EQ(form->page(), TfrmFilter::Page::Date);
    EXPECT_FALSE(form->ckExact->isChecked());
    EXPECT_EQ(form->dtpEndDate->date(), m_fileEnd.date());
    choose(*form, "SHELF");
    EXPECT_EQ(form->page(), TfrmFilter::Page::Text);
    chooseEntry(*form, VolumeType);
    // Another entry means other rows, so no field is selected and the page goes blank.
    EXPECT_EQ(form->page(), TfrmFilter::Page::Blank);
    choose(*form, "POSITION");
    EXPECT_EQ(form->page(), TfrmFilter::Page::Numeric);
    EXPECT_EQ(form->edNumFilter->text(), QStringLiteral("10-30 75 "));

    EXPECT_EQ(form->cbSelectedRecs->property("HelpContext").toInt(), 633);
    EXPECT_EQ(form->lvFilterFields->property("HelpContext").toInt(), 634);
    EXPECT_EQ(form->pgFilters->widget(int(TfrmFilter::Page::Numeric))->property("HelpContext").toInt(), 635);
    EXPECT_EQ(form->pgFilters->widget(int(TfrmFilter::Page::Text))->property("HelpContext").toInt(), 636);
    EXPECT_EQ(form->pgFilters->widget(int(TfrmFilter::Page::Date))->property("HelpContext").toInt(), 637);
}

// Follows texts from the edit box to the row, into the map and back into a new dialog, to fix the
// moments at which the map changes.
TEST_F(FilterTest, TypedTextsAreSavedWhenAnotherEntryIsChosenAndReadBack)
{
    auto form = dialog();
    choose(*form, "ACCOUNT");
    QTest::keyClicks(form->edTextFilter, "\"ab*\" \"*cd\"");
    // While typing, the row repeats the text as it stands. The blank at the end appears only once
    // the text is rebuilt from stored values.
    EXPECT_EQ(filterText(*form, "ACCOUNT"), QStringLiteral("\"ab*\" \"*cd\""));
    const QString longText(60, QLatin1Char('W'));
    form->edTextFilter->setText(longText);
    // The column must grow to the widest text plus 25 pixels.
    EXPECT_GE(form->lvFilterFields->column(3).width,
              QFontMetrics(form->lvFilterFields->font()).horizontalAdvance(longText) + 25);
    form->edTextFilter->setText(QStringLiteral("\"ab*\" \"*cd\""));
    choose(*form, "USER");
    QTest::keyClicks(form->edTextFilter, "  OPER  ");
    EXPECT_TRUE(m_filters.empty()); // nothing is stored until the entry changes or OK

    // Leaving the header stores the texts of all its edited rows, ACCOUNT as well as the selected
    // USER.
    chooseEntry(*form, VolumeType);
    ASSERT_EQ(m_filters.count(0), 1u);
    ASSERT_EQ(m_filters[0].size(), 2u);
    EXPECT_EQ(m_filters[0][0].FieldIndex, 2);
    EXPECT_EQ(m_filters[0][0].Values, (QStringList{"ab*", "*cd"}));
    EXPECT_EQ(m_filters[0][1].FieldIndex, 3);
    EXPECT_EQ(m_filters[0][1].Values, QStringList{"OPER"}); // trimmed

    choose(*form, "POSITION");
    QTest::keyClicks(form->edNumFilter, "10-30 75");
    // OK stores the entry still being edited, which no change of entry has saved yet.
    form->btnOK->click();
    ASSERT_EQ(m_filters[VolumeType].size(), 1u);
    const TFieldFilterItem& position = m_filters[VolumeType][0];
    EXPECT_EQ(position.RecType, VolumeType);
    EXPECT_EQ(position.FieldIndex, 3);
    EXPECT_EQ(position.Kind, int32_t(FilterKind::Numeric));
    // The lone 75 is stored as a pair with equal ends, so the list keeps an even length.
    EXPECT_EQ(position.Values, (QStringList{"10", "30", "75", "75"}));

    // A new dialog shows what was stored; closing it without OK keeps that, but not the entry being edited.
    form = dialog();
    EXPECT_EQ(filterText(*form, "ACCOUNT"), QStringLiteral("\"ab*\" \"*cd\" "));
    // The single value OPER comes back without quotes or a blank at its end, unlike the two of
    // ACCOUNT.
    EXPECT_EQ(filterText(*form, "USER"), QStringLiteral("OPER"));
    choose(*form, "USER");
    form->btnTextClear->click();
    EXPECT_EQ(filterText(*form, "USER"), QString());
    // Destroying the dialog without OK drops the cleared USER text, so both stored items remain.
    form.reset();
    EXPECT_EQ(m_filters[0].size(), 2u);

    // Clear All drops every list.
    form = dialog();
    chooseEntry(*form, VolumeType);
    // Clear All empties the map at once, without OK, and for the header too, though VOLUME is the
    // entry shown.
    form->btnClearAll->click();
    EXPECT_TRUE(m_filters.empty());
    EXPECT_EQ(filterText(*form, "POSITION"), QString());
}

// Of the nine keys typed, "a", "x" and "." are refused with a beep each, which leaves "12-3 4".
TEST_F(FilterTest, TheNumericEntryTakesDigitsBlanksAndHyphensOnly)
{
    const auto form = dialog();
    chooseEntry(*form, VolumeType);
    choose(*form, "POSITION");
    // The beep counter runs on across tests, so only the difference is compared.
    const uint64_t beeps = ui::beepCount();
    QTest::keyClicks(form->edNumFilter, "1a2-3 x.4");
    EXPECT_EQ(form->edNumFilter->text(), QStringLiteral("12-3 4"));
    EXPECT_EQ(ui::beepCount() - beeps, 3u);
    // Backspace arrives as a key with a control character, and the check on typed characters must
    // let it through silently.
    QTest::keyClick(form->edNumFilter, Qt::Key_Backspace);
    EXPECT_EQ(form->edNumFilter->text(), QStringLiteral("12-3 "));
    EXPECT_EQ(ui::beepCount() - beeps, 3u);
    EXPECT_EQ(filterText(*form, "POSITION"), QStringLiteral("12-3 "));
}

// One long session on the date page: each step starts from the picker values the step before left,
// so the order matters.
TEST_F(FilterTest, ThePickersMakeExactAndThroughTexts)
{
    const auto form = dialog();
    choose(*form, "LOG_TIME");
    ASSERT_EQ(form->page(), TfrmFilter::Page::Date);
    EXPECT_EQ(form->dtpStartDate->date(), m_fileStart.date());
    EXPECT_EQ(form->dtpStartTime->time(), m_fileStart.time());
    EXPECT_EQ(form->dtpEndDate->date(), m_fileEnd.date());
    EXPECT_EQ(form->dtpStartDate->maximumDate(), m_fileEnd.date());
    EXPECT_EQ(filterText(*form, "LOG_TIME"), QString()); // a date must be changed to make a filter

    form->ckExact->setChecked(true);
    EXPECT_EQ(form->lblStart->text(), QStringLiteral("At exactly:"));
    EXPECT_FALSE(form->dtpEndDate->isEnabled());
    // Ticking "Exact" counts as a change, so the row gets a text although no picker was moved.
    EXPECT_EQ(filterText(*form, "LOG_TIME"), FilterDateTimeText(m_fileStart));

    form->ckExact->setChecked(false);
    EXPECT_EQ(form->lblStart->text(), QStringLiteral("On or after:"));
    EXPECT_TRUE(form->dtpEndTime->isEnabled());
    form->dtpStartTime->setTime(QTime(13, 5, 0));
    const QDateTime start(m_fileStart.date(), QTime(13, 5, 0));
    EXPECT_EQ(filterText(*form, "LOG_TIME"),
              FilterDateTimeText(start) + QStringLiteral(" through ") + FilterDateTimeText(m_fileEnd));

    // A start after the end moves the end to it; one day's range is left to "Exact".
    form->dtpEndDate->setDate(QDate(2001, 2, 12));
    form->dtpStartDate->setDate(QDate(2001, 2, 13));
    // The end was 12 February 00:00 and the start is now 13 February 13:05, so the end takes over
    // both the date and the time of the start.
    EXPECT_EQ(form->dtpEndDate->date(), QDate(2001, 2, 13));
    EXPECT_EQ(form->dtpEndTime->time(), QTime(13, 5, 0));
    // Start and end are equal now, which gives no through text, so the row is empty.
    EXPECT_EQ(filterText(*form, "LOG_TIME"), QString());
    form->dtpEndTime->setTime(QTime(9, 0, 0));
    // 09:00 on the same day lies before the start at 13:05, so the end is pulled back to the
    // start.
    EXPECT_EQ(form->dtpEndTime->time(), QTime(13, 5, 0));
    EXPECT_EQ(filterText(*form, "LOG_TIME"), QString());

    // A through text fills both ends and reads back as the range; an exact one sets "Exact".
    form->dtpStartDate->setDate(QDate(2001, 2, 11));
    const QString range = filterText(*form, "LOG_TIME");
    // Going to another row and back makes the dialog read the pickers from the row's text again.
    choose(*form, "START_TIME");
    choose(*form, "LOG_TIME");
    EXPECT_FALSE(form->ckExact->isChecked());
    EXPECT_EQ(form->dtpStartDate->date(), QDate(2001, 2, 11));
    EXPECT_EQ(form->dtpEndDate->date(), QDate(2001, 2, 13));
    EXPECT_EQ(filterText(*form, "LOG_TIME"), range);
    choose(*form, "END_TIME");
    form->ckExact->setChecked(true);
    choose(*form, "START_TIME");
    EXPECT_FALSE(form->ckExact->isChecked()); // an empty text resets the dates
    EXPECT_EQ(form->dtpStartDate->date(), m_fileStart.date());
    choose(*form, "END_TIME");
    EXPECT_TRUE(form->ckExact->isChecked());
    EXPECT_FALSE(form->dtpEndDate->isEnabled());

    form->btnOK->click();
    // LOG_TIME and END_TIME are stored. START_TIME was opened but never changed, so it makes no
    // item.
    ASSERT_EQ(m_filters[0].size(), 2u);
    EXPECT_EQ(m_filters[0][0].FieldIndex, 4);
    EXPECT_EQ(m_filters[0][0].DateFrom, QDateTime(QDate(2001, 2, 11), QTime(13, 5, 0)));
    EXPECT_EQ(m_filters[0][0].DateTo, QDateTime(QDate(2001, 2, 13), QTime(13, 5, 0)));
    EXPECT_EQ(m_filters[0][1].FieldIndex, 6);
    // An exact time is stored as a range whose two ends are equal.
    EXPECT_EQ(m_filters[0][1].DateFrom, m_fileStart);
    EXPECT_EQ(m_filters[0][1].DateTo, m_fileStart);

    // "Clear" resets the pickers and empties the row.
    choose(*form, "LOG_TIME");
    form->btnDateClear->click();
    EXPECT_EQ(filterText(*form, "LOG_TIME"), QString());
    EXPECT_EQ(form->dtpStartDate->date(), m_fileStart.date());
    EXPECT_EQ(form->dtpEndDate->date(), m_fileEnd.date());
    EXPECT_EQ(form->dtpEndTime->time(), m_fileEnd.time());
}

// Takes a picture of the blank page and of each filter page with a text in its row.
TEST_F(FilterTest, PagesLookedAt)
{
    const auto form = dialog();
    form->show();
    const std::pair<const char*, int32_t> pages[] = {
        {"ACCOUNT", 0}, {"POSITION", VolumeType}, {"REQUEST_TIME", ShelfType}};
    ui::testing::saveScreenshot(*form, QStringLiteral("alog-filter-blank"));
    for (const auto& [field, type] : pages) {
        chooseEntry(*form, type);
        choose(*form, field);
        // A date page gives no row text until a picker changes, so the end is moved by a day.
        if (type == ShelfType)
            form->dtpEndDate->setDate(QDate(2001, 2, 13));
        else
            QTest::keyClicks(type == 0 ? form->edTextFilter : form->edNumFilter,
                             type == 0 ? "\"migrate blank\" \"move vol\"" : "10-30 75");
        ui::testing::saveScreenshot(*form, QStringLiteral("alog-filter-") + QString::fromLatin1(field).toLower());
    }
    EXPECT_EQ(form->page(), TfrmFilter::Page::Date);
}

} // namespace
} // namespace arkeo::testing
