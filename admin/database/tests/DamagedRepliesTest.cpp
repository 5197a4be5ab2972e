// Random and damaged reply pieces into every database dialog's ProcessMsg for each of its request kinds, on the
// fake shell: nothing crashes, every box is answered, and the only requests a dialog sends meanwhile are the
// catalogue queries of its own chain, never a statement that changes the database.
#include "DatabaseDialogFixture.h"

#include "admin/database/Indexes.h"
#include "admin/database/LoadIndex.h"
#include "admin/database/MergeSegs.h"
#include "admin/database/QDObjs.h"
#include "admin/database/SegDel.h"
#include "admin/database/SynCreate.h"
#include "admin/database/TblCreate.h"

#include <random>

using namespace arkadmin;
using namespace arkadmin::testing;

namespace {

//! Answers every box with its default button, counting them.
class AnyBox final : public ui::DialogResponder
{
public:
    AnyBox() : m_previous(ui::setDialogResponder(this)) {}
    ~AnyBox() override { ui::setDialogResponder(m_previous); }
    ui::ModalResult message(const ui::MessageRequest&) override
    {
        ++shown;
        return ui::ModalResult::Ok;
    }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }
    int shown = 0;

private:
    ui::DialogResponder* m_previous;
};

class DamagedReplies : public DatabaseDialogs
{
protected:
    //! A piece: sometimes a well-formed reply of random rows, an error or no rows, sometimes cut or random bytes.
    Bytes randomPiece(std::mt19937& random, uint16_t formId)
    {
        const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        const std::vector<std::string> texts{"",     "TEMP",      "SYSTEM", "T",     "Y",      "N",         "g",
                                             "*",    "0",         "7",      "32705", "DOUBLE", "DECIMAL",   "CLOB",
                                             "BLOB", "CHARACTER", "33",     "x'\"",  "-1",     "4294967296"};
        const uint8_t sequences[] = {SEQ_ONLY, SEQ_FIRST, SEQ_NEXT, SEQ_LAST};
        const int32_t columns = pick(12);
        std::vector<std::string> names(size_t(pick(2) ? columns : 0), "C");
        std::vector<std::string> values;
        for (int value = pick(40); value > 0; --value)
            values.push_back(texts[size_t(pick(int(texts.size())))]);
        Bytes piece = sqlResult(formId, sequences[pick(4)], columns, names, values, pick(6) == 0 ? -5 : 0);
        switch (pick(5)) {
        case 0:
            piece.resize(size_t(pick(int(piece.size()) + 1)));
            break;
        case 1:
            for (int flip = pick(8); flip > 0 && !piece.empty(); --flip)
                piece[size_t(pick(int(piece.size())))] = uint8_t(random());
            break;
        default:
            break;
        }
        if (!piece.empty())
            piece[0] = MT_QDREQUEST;
        return piece;
    }

    //! Feeds 150 rounds of pieces under each kind to the dialog the factory makes, making a new one whenever a piece
    //! closed it.
    void feed(const std::function<TDatabaseDialog&()>& make, std::initializer_list<uint8_t> kinds, std::mt19937& random)
    {
        QPointer<TDatabaseDialog> dialog = &make();
        takeSQL();
        for (int round = 0; round < 150; ++round) {
            for (uint8_t kind : kinds) {
                if (!dialog || dialog->modalResult() != ui::ModalResult::None) {
                    checkSent();
                    dialog = &make();
                    takeSQL();
                }
                dialog->ReqKind = kind;
                dialog->ProcessMsg(randomPiece(random, uint16_t(dialog->Tag)));
            }
        }
        checkSent();
    }

    void checkSent()
    {
        serve();
        for (const std::string& sql : takeSQL())
            EXPECT_EQ(sql.rfind("SELECT ", 0), 0u) << sql;
    }
};

TEST_F(DamagedReplies, NoDialogCrashesOrSendsAChange)
{
    connected();
    AnyBox boxes;
    std::mt19937 random(20261227);
    // Between pieces the pump answers the chains' follow-up queries from the catalogue.
    feed([this]() -> TDatabaseDialog& { return shown<TfrmSynCreate>(); },
         {TfrmSynCreate::kTables, TfrmSynCreate::kSynonyms, TfrmSynCreate::kViews}, random);
    feed(
        [this]() -> TDatabaseDialog& {
            return shown<TfrmIndexes>([](TfrmIndexes& dialog) {
                dialog.IdxTblOwner = "SYSADM";
                dialog.IdxTable = "EMPLOYEES";
            });
        },
        {TfrmIndexes::kTablespaces, TfrmIndexes::kColumns}, random);
    for (bool clone : {false, true})
        feed(
            [this, clone]() -> TDatabaseDialog& {
                return shown<TfrmTblCreate>([clone](TfrmTblCreate& dialog) {
                    dialog.CloneMode = clone;
                    dialog.SrcOwner = "SYSADM";
                    dialog.SrcTable = "EMPLOYEES";
                });
            },
            {TfrmTblCreate::kTablespaces, TfrmTblCreate::kSourceColumns, TfrmTblCreate::kNameCheck}, random);

    ui::TTreeNode* current = browser->tvQNObjects->addChild(browser->tnCurrDB, "EMPLOYEES");
    auto info = std::make_unique<TTblInfo>();
    info->Owner = "SYSADM";
    current->setData(std::move(info));
    browser->tnCurrTbl = current;
    for (int kind : {8, 11, 18, 24, 33})
        feed(
            [this, kind]() -> TDatabaseDialog& {
                return shown<TfrmQDObjs>([kind](TfrmQDObjs& dialog) {
                    dialog.Tag = kind;
                    dialog.Hint = "1";
                });
            },
            {TfrmQDObjs::kPrivileges, TfrmQDObjs::kOwnedTables, TfrmQDObjs::kOwnedIndexes, TfrmQDObjs::kOwnedSynonyms,
             TfrmQDObjs::kOwnedViews, TfrmQDObjs::kIndexNames, TfrmQDObjs::kRangeColumns, TfrmQDObjs::kRangeValues,
             TfrmQDObjs::kTablespaceTables, TfrmQDObjs::kTablespaceIndexes, TfrmQDObjs::kOlderOwnedIndexes,
             TfrmQDObjs::kOlderIndexNames, TfrmQDObjs::kOlderTablespaceTables},
            random);
    // The control-file wizards and the segment deletion (on the table list's EMPLOYEES row).
    feed([this]() -> TDatabaseDialog& { return shown<TfrmLoadIndex>(); },
         {TfrmLoadIndex::kIndexes, TfrmLoadIndex::kSubspaces}, random);
    feed([this]() -> TDatabaseDialog& { return shown<TfrmMergeSegs>(); }, {TfrmMergeSegs::kSubspaces}, random);
    browser->lvGeneral->add(QStringLiteral("EMPLOYEES"))->setSelected(true);
    feed([this]() -> TDatabaseDialog& { return shown<TfrmSegDel>(); },
         {TfrmSegDel::kTableId, TfrmSegDel::kSegmentId, TfrmSegDel::kSegmentFiles, TfrmSegDel::kTableSegments,
          TfrmSegDel::kIndexSegments},
         random);
    EXPECT_GT(boxes.shown, 0); // errors and empty lists were met
}

} // namespace
