/*
 * Decides which columns each list kind has and recognises a filtered list by its first caption.
 * listLayout first turns the releases into flags, then fills a Columns builder in the branch of
 * the kind; two kinds return early because they also change a layout flag. The order of the
 * columns is a contract: code that reads rows by sub-item position, and fileColumnIndexes below,
 * depend on it. The filter functions work on the caption text alone, so no separate filter state
 * is kept.
 */
#include "admin/browser/ListKinds.h"

#include "admin/frame/Conversions.h"

namespace arkadmin {

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter;

//! Builds a layout column by column; the first column's width scales with the screen.
class Columns
{
public:
    // Only a reference is stored, so the context must outlive the builder; listLayout keeps both
    // within one call.
    explicit Columns(const LayoutContext& context) : m_context(context) {}

    Columns& scaled(const char* caption, int width, Qt::Alignment alignment = Qt::AlignLeft)
    {
        // Integer arithmetic, multiplied before dividing so that the fraction is not lost early:
        // 120 at 144 pixels per inch gives 120 * 144 / 96 = 180, and at 96 the width is unchanged.
        return add(caption, width * m_context.pixelsPerInch / 96, alignment);
    }
    Columns& add(const char* caption, int width, Qt::Alignment alignment = Qt::AlignLeft)
    {
        m_layout.columns.push_back({QString::fromLatin1(caption), width, alignment});
        return *this;
    }
    // Takes the condition as an argument so that the call can stay in a chain; when it is false
    // the layout is left alone.
    Columns& lobColumns(bool on)
    {
        if (on)
            add("LOB Strategy", 100).add("LOB Storage", 150);
        return *this;
    }
    // Moves the layout out, leaving the builder spent: call it once, as the last step.
    ListLayout done() { return std::move(m_layout); }

private:
    const LayoutContext& m_context;
    ListLayout m_layout;
};

// An empty release counts as older than any wanted one, so without a relational manager the
// columns that need it are left out.
bool atLeast(const std::string& release, const char* wanted)
{
    return !release.empty() && GenFuncs::ReleaseAtLeast(release, wanted);
}

} // namespace

ListLayout listLayout(int kind, const LayoutContext& context)
{
    const bool qn56 = atLeast(context.qnRelease, "5.6");
    // The older build switches these two off whatever the release says; qn56 does not depend on
    // it.
    const bool qd30 = !context.olderBuild && atLeast(context.qdRelease, "3.0");
    const bool qd31 = !context.olderBuild && atLeast(context.qdRelease, "3.1");
    Columns c(context);
    switch (kind) {
    case BaseListKind::DatabaseColumns:
        c.scaled("Column Name", 120).add("Table", 120).add("Owner", 70).add("Type", 80).add("Length", 80, kRight);
        c.add("Null OK?", 70, kCentre).add("Default Value", 250).lobColumns(qd30);
        break;
    case BaseListKind::DBAccounts:
        c.scaled("Account ID", 110).add("DBA", 60, kCentre).add("Resource", 60, kCentre).add("Scan", 60, kCentre);
        c.add("QN Privileges", 100).add("Default Tablespace", 140);
        break;
    case BaseListKind::Files:
        c.scaled("File Name", 184).add("Vers", 36, kRight).add("Size KB", 85, kRight).add("Created", 122);
        // These two columns push Group from sub-item 3 to 5 and VSET from 4 to 6. The condition
        // must stay the same as in fileColumnIndexes, or groups and VSETs would be read from the
        // date columns.
        if (qn56)
            c.add("Modified", 122).add("Retention Ends", 122);
        c.add("Group", 65).add("VSET", 65);
        break;
    case BaseListKind::FSETs:
        c.scaled("FSET Name", 98).add("VSET", 82).add("Directory", 68).add("Size KB", 86, kRight);
        c.add("Allocated KB", 86, kRight).add("Free KB", 86, kRight).add("Modified", 122);
        if (qn56)
            c.add("Retention", 100);
        break;
    case BaseListKind::Indexes:
        c.scaled("Index Name", 80).add("Owner", 70).add("Type", 60).add("Tablespace", 40);
        // Only the heading changes with the release; the column keeps its place, so sub-item
        // positions are the same in both cases.
        c.add(qd31 ? "Status" : "Unique", 70, kCentre);
        c.add("Order", 70).add("Columns", 70).add("", 15);
        break;
    case BaseListKind::Category: {
        // Uses add, not scaled, so this width stays 530 at every screen resolution.
        c.add("Type", 530);
        ListLayout layout = c.done();
        layout.gridLines = false;
        return layout;
    }
    case BaseListKind::SegmentFiles: {
        c.scaled("File Name", 250, kRight).add("Group", 65).add("VSET", 65).add("FSET", 65);
        c.add("Size KB", 86, kRight).add("Created", 122);
        // Needs both managers to be recent enough. FID comes after the optional pair, so its
        // position shifts by two, while Group and VSET stay at sub-items 0 and 1.
        if (qn56 && atLeast(context.qdRelease, "3.3"))
            c.add("Modified", 122).add("Retention Ends", 122);
        c.add("FID", 90);
        ListLayout layout = c.done();
        layout.backImage = true;
        return layout;
    }
    case BaseListKind::Synonyms:
        c.scaled("Synonym Name", 120).add("Type", 50).add("Owner", 70).add("Creator", 70).add("Refers To", 214);
        c.add("", 15);
        break;
    case BaseListKind::Tables:
        c.scaled("Table Name", 242).add("Creator", 80).add("Owner", 80).add("Tablespace", 120);
        c.add("ID", 50, kRight).add("Database", 70);
        break;
    case BaseListKind::TableColumns:
        c.scaled("Column Name", 160).add("Type", 80).add("Length", 80, kRight).add("Null OK?", 70, kCentre);
        c.add("Default Value", 250).lobColumns(qd30);
        break;
    case BaseListKind::TablePrivileges:
    case BaseListKind::ViewPrivileges: {
        // Delete and Update are granted only on objects of the system (tables in SYSTEM, system views).
        const bool full = kind == BaseListKind::TablePrivileges ? context.systemTablespace : context.systemView;
        c.scaled("Account ID", 110).add("Grantor", 80);
        if (full)
            c.add("Delete", 70, kCentre);
        // Views have no Index column. A table outside SYSTEM therefore shows Index, Insert and
        // Select, and an ordinary view just Insert and Select.
        if (kind == BaseListKind::TablePrivileges)
            c.add("Index", 70, kCentre);
        c.add("Insert", 70, kCentre).add("Select", 70, kCentre);
        if (full)
            c.add("Update", 70, kCentre);
        break;
    }
    case BaseListKind::Tablespaces:
        c.scaled("Tablespace Name", 140).add("Subspaces", 70, kCentre);
        break;
    case BaseListKind::Views:
        c.scaled("View Name", 120).add("Owner", 70).add("Creator", 70).add("View Text", 100).add("", 15);
        break;
    case BaseListKind::Volumes:
        c.scaled("Volume ID", 120).add("VSET", 80).add("Directory", 60).add("Location", 56, kCentre);
        c.add("Allocated KB", 80, kRight).add("Free KB", 80, kRight).add("Modified", 132);
        break;
    case BaseListKind::LockedFiles:
        c.add("File Name", 222).add("FID", 100).add("Group", 80).add("Locked By", 110);
        break;
    case BaseListKind::OwnerAccountTest:
        c.scaled("DB Component", 150).add("Account ID", 110);
        break;
    case BaseListKind::SegmentGroupsTest:
        c.scaled("Segment Name", 222).add("Group", 65);
        break;
    case BaseListKind::SegmentIntegrityTest:
        c.scaled("Segment File Name", 222, kRight).add("Table/Index", 120).add("Owner", 70).add("Group", 65);
        c.add("Created", 132).add("Size KB", 100, kRight).add("FID", 15).add("VSET", 100);
        break;
    case BaseListKind::SubspaceTest:
        c.scaled("Tablespace Name", 210).add("Sub #", 50, kCentre).add("Group", 80).add("VSET", 80).add("FSET", 80);
        break;
    default:
        // Kinds without a branch end with no columns, so callers must not take the first column of
        // a layout unchecked.
        break;
    }
    return c.done();
}

FileColumnIndexes fileColumnIndexes(const std::string& qnRelease)
{
    // Positions count from the column after File Name: Vers 0, Size KB 1, Created 2, then Group 3
    // and VSET 4, or 5 and 6 once Modified and Retention Ends stand between.
    return atLeast(qnRelease, "5.6") ? FileColumnIndexes{5, 6} : FileColumnIndexes{3, 4};
}

QString filteredCaption(const QString& caption, std::string_view filter, bool starIsPlain)
{
    if (starIsPlain && filter == "*")
        return caption;
    // The length is passed because a string_view need not end in a zero character.
    return caption + ": " + QString::fromUtf8(filter.data(), qsizetype(filter.size()));
}

QString plainFirstCaption(int kind)
{
    switch (kind) {
    case BaseListKind::Accounts:
        // The captions of accounts, groups and VSETs are written out because listLayout has no
        // branch for them; they must match the text these lists really show, or an unfiltered list
        // would count as filtered.
        return QStringLiteral("Account ID");
    case BaseListKind::Groups:
        return QStringLiteral("Group Name");
    case BaseListKind::VSETs:
        return QStringLiteral("VSET Name");
    case BaseListKind::FSETs:
    case BaseListKind::Synonyms:
    case BaseListKind::Tables:
    case BaseListKind::Views:
    case BaseListKind::Volumes:
        // front() is valid because each of these five kinds has a branch that adds columns. The
        // caption is copied out before the temporary layout is destroyed.
        return listLayout(kind, {}).columns.front().caption; // the first caption depends on no release
    default:
        return {};
    }
}

bool isFilteredList(const ui::TListView& list, int kind)
{
    const QString plain = plainFirstCaption(kind);
    // The empty check comes first: without it, a kind that has no plain caption would differ from
    // any heading and count as filtered. The column count guards the access to column 0.
    return !plain.isEmpty() && list.columnCount() > 0 && list.column(0).caption != plain;
}

} // namespace arkadmin
