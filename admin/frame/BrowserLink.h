// What the main form asks of the resource browser (`frmBase`): whether a list is loading, the tool-bar and Edit
// commands that act on its selection, and its current database node for the System menu. The browser's form
// implements it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QObject;

namespace ui {
class TImageList;
} // namespace ui

namespace arkadmin {

class TfrmMain;

class BrowserLink
{
public:
    //! The account's rights on the browser's current database node.
    struct DatabaseNode
    {
        bool mayUseSQL = false; //!< DBA or resource right (also ALLPRIVILEGE and the catalogue owner)
        bool connected = false; //!< the node's connection is up
        std::string name;       //!< the node's text (the database's name)
        int32_t connId = 0;     //!< the connection id its SQL requests carry
    };

    virtual ~BrowserLink() = default;

    //! Called once by the start-up after the session defaults are set: builds the tree and starts the browser's
    //! own start-up chain.
    virtual void StartUp(TfrmMain* main) = 0;
    //! A list is loading (the browser's Cancel button shows); requests then use the application-start cursor.
    virtual bool listLoading() const = 0;
    //! The main form was resized.
    virtual void FormResize() = 0;
    //! A pushed device-status document changed the device list.
    virtual void RefreshDevices() = 0;
    //! The tag is that of a list the user cancelled: the server's abort report under it is no failure.
    virtual bool cancelledTag(uint16_t formId) const = 0;
    //! A tool-bar button or Edit item was clicked; the browser acts on its selection.
    virtual void MainFormBtnClick(QObject* sender) = 0;
    //! The current database node, std::nullopt when none is selected.
    virtual std::optional<DatabaseNode> currentDatabase() const = 0;
    //! The library selected in the browser's device list; empty when none is.
    virtual std::string selectedLibrary() const { return {}; }
    //! The browser's small pictures, which other lists of the plug-in show too.
    virtual const ui::TImageList* smallImages() const { return nullptr; }
};

} // namespace arkadmin
