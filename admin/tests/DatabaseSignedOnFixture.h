// The signed-on fixture with a database of the browser connected, its relational sessions reaching the sample
// catalogue through the SQLite ODBC driver and the catalogue extension.
#pragma once

#include "admin/browser/Base.h"

#include "BrowserSignedOnFixture.h"

#include <QTest>

namespace arkadmin::testing {

class DatabaseSignedOnTest : public BrowserSignedOnTest
{
protected:
    static bool idle() { return ui::Screen::instance().cursor() == ui::Cursor::Default; }

    //! Signs on as ADMIN to the started programs and connects the database; the browser, or null after a failure.
    TfrmBase* signedOnWithDatabase(const char* name = "ARKDB1")
    {
        TfrmBase* base = signOn("admin", "admin1");
        if (!base)
            return nullptr;
        ui::TTreeNode* database = TfrmBase::FindChildNode(base->tnDatabases, name);
        EXPECT_NE(database, nullptr);
        if (!database)
            return nullptr;
        base->tvQNObjects->setSelected(database);
        const auto* info = dynamic_cast<const TDBInfo*>(database->Data());
        EXPECT_TRUE(QTest::qWaitFor([&] { return info->State == TDBInfo::Connected && idle(); }, 30000))
            << serverOutput();
        return base;
    }
};

} // namespace arkadmin::testing
