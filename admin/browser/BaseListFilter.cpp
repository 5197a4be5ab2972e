// Filter List on the browser's lists: FSETs and VSETs have their own filters; the others ask the general filter
// for a mask, store it and list again with it. Volumes listed by FSET are filtered here, without a request.
//
// A typed mask for accounts, groups and volumes goes bare into the SHOW line, so it is held to the bare-value rule
// first (no blank, "/", "!", "~", double quote or control character); a refusal keeps the list and the mask. The
// synonym, table and view masks go into SQL texts, whose builders double their quotes.
#include "admin/browser/Base.h"
#include "admin/browser/CommandValues.h"
#include "admin/browser/ListKinds.h"
#include "admin/browser/ReqKinds.h"
#include "admin/frame/MessageBoxes.h"

namespace arkadmin {

namespace {

constexpr qsizetype kMaxVolumeQualifiers = 99;

//! An empty mask stands for every name; any other must be a bare word of the line.
bool bareMask(const QString& mask)
{
    return mask.isEmpty() || bareValue(mask);
}

} // namespace

void TfrmBase::miFilterClick()
{
    const int kind = RClickKind;
    if (kind == BaseListKind::FSETs) {
        FilterFSETs();
        return;
    }
    if (kind == BaseListKind::VSETs) {
        FilterVSETs();
        return;
    }
    StorageDialogPreset preset{QStringLiteral("*")};
    const auto text = [](const std::string& mask) { return QString::fromStdString(mask); };
    switch (kind) {
    case BaseListKind::Accounts:
        preset.name = text(AccountMask);
        break;
    case BaseListKind::Groups:
        preset.name = text(GroupMask);
        break;
    case BaseListKind::Synonyms:
        preset.name = text(SynonymMask);
        preset.narrowed = true;
        break;
    case BaseListKind::Views:
        preset.name = text(ViewMask);
        preset.narrowed = true;
        break;
    case BaseListKind::Tables:
        preset.name.clear();
        preset.narrowed = true;
        break;
    case BaseListKind::Volumes:
        preset.name = text(VolumeMask);
        preset.narrowed = true; // volume ids keep their case as typed
        break;
    default:
        break;
    }
    const QPointer<TfrmBase> self(this);
    const std::optional<QString> entry = openStorageDialog(*this, StorageDialogKind::ListFilter, preset);
    if (!self || !entry || entry->isEmpty())
        return;
    const std::string mask = entry->trimmed().isEmpty() ? std::string("*") : entry->toStdString();
    const bool bare = kind == BaseListKind::Accounts || kind == BaseListKind::Groups || kind == BaseListKind::Volumes;
    if (bare && !bareMask(QString::fromStdString(mask))) {
        GenFuncs::ShowErrorBox("The filter \"" + mask +
                               "\" holds characters that cannot be sent to the storage manager.");
        return;
    }
    switch (kind) {
    case BaseListKind::Accounts:
        AccountMask = mask;
        ListAccounts(AccountMask, true);
        break;
    case BaseListKind::Groups:
        GroupMask = mask;
        ListGroups(GroupMask, true);
        break;
    case BaseListKind::Synonyms:
        SynonymMask = mask;
        ListSynonyms(SynonymMask);
        break;
    case BaseListKind::Tables: {
        TableMask = mask;
        const ui::TTreeNode* node = tvQNObjects->Selected();
        const std::string category = node ? node->Text().toUpper().toStdString() : std::string();
        tvQNObjects->Tag = TreeContext::Category;
        ListTables(category, TableMask);
        break;
    }
    case BaseListKind::Views:
        ViewMask = mask;
        tvQNObjects->Tag = TreeContext::Category;
        ListViews(ViewMask);
        break;
    case BaseListKind::Volumes:
        filterVolumes(mask);
        break;
    default:
        break;
    }
}

void TfrmBase::filterVolumes(const std::string& mask)
{
    const QString entry = QString::fromStdString(mask);
    if (lvGeneral->columnCount() > 1 && lvGeneral->column(1).caption == QLatin1String("FSET")) {
        // Volumes listed by FSET: the rows are filtered here by the prefix before the wildcard.
        if (mask == "*")
            return;
        const qsizetype star = entry.indexOf('*');
        const QString prefix = star >= 0 ? entry.left(entry.size() - 1) : entry;
        for (int index = lvGeneral->count() - 1; index >= 0; --index)
            if (!lvGeneral->item(index)->Caption().startsWith(prefix, Qt::CaseInsensitive))
                lvGeneral->deleteItem(lvGeneral->item(index));
        return;
    }
    VolumeMask = mask;
    VolumeFile.clear();
    const QString hint = lvGeneral->Hint;
    const qsizetype full = hint.indexOf(QLatin1String(" /FULL"));
    const QString qualifiers = full >= 0 ? hint.mid(full).left(kMaxVolumeQualifiers) : QString();
    lvGeneral->clear();
    lvGeneral->setColumnCaption(0, QStringLiteral("Volume ID*"));
    ItemCount = 0;
    ListCount = 0;
    sendListCommand(ReqKind::VolumeList, lvGeneral, "SHOW VOLUME " + mask + qualifiers.toStdString());
}

} // namespace arkadmin
