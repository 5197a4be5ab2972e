// What the main form asks of the resource browser (`frmBase`): whether a list is loading, the tool-bar and Edit
// commands that act on its selection, and its current database node for the System menu. The browser's form
// implements it.
#pragma once

#include <optional>

class QObject;

namespace arkadmin {

class BrowserLink
{
public:
    //! The account's rights on the browser's current database node.
    struct DatabaseNode
    {
        bool mayUseSQL = false; //!< DBA or resource right (also ALLPRIVILEGE and the catalogue owner)
        bool connected = false; //!< the node's connection is up
    };

    virtual ~BrowserLink() = default;

    //! A list is loading (the browser's Cancel button shows).
    virtual bool listLoading() const = 0;
    //! A tool-bar button or Edit item was clicked; the browser acts on its selection.
    virtual void MainFormBtnClick(QObject* sender) = 0;
    //! The current database node, std::nullopt when none is selected.
    virtual std::optional<DatabaseNode> currentDatabase() const = 0;
};

} // namespace arkadmin
