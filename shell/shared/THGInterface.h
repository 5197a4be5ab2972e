// THGInterface: the interface object between the console shell and one hosted plug-in module. The shell creates
// one for every module that it opens, fills in its own functions and the identity of the opened shortcut, and
// hands it to the module's entry:
//
//     HG_PLUGIN_EXPORT void RunDLL(QWidget* parent, hgshared::THGInterface*& intf);
//
// `parent` is the host child window; the module creates its main form as a child of it. `intf` refers to the
// host's pointer to the object: the module keeps the reference (not a copy of the pointer), and the pointer reads
// null once the host has freed the object. Before RunDLL returns the module must write `MainForm`, and writes
// `MainMenu`, `OnStatus` and `OnReceive` when it has them. An exception that leaves RunDLL makes the load fail.
//
// The object is owned by the shell's host window and freed with it; the module never frees anything it holds.
// Everything here is called and read in the shell's GUI thread only.
//
// Menus: `MainMenu` is a hidden QMenu whose actions are the module's top-level items (each with its QMenu of
// sub-items). The shell copies every item into its own menu bar (items captioned exactly "Help" go into the
// shell's Help menu); choosing a copy emits the original action's `triggered`, so the module connects its
// handlers there. The shell writes the copy's identity into the original action's property "Tag"
// (MenuItemTagProperty); SetMenuItemState finds the copy by it. An item's group index (property "GroupIndex",
// default 1) places its copy in the shell's menu bar: the shell's own menus have groups 0 (File, Selections),
// 98 (Window) and 99 (Help).
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;

namespace hgshared {

//! The action property that holds the identity of the item's copy (a qint64), written by the shell.
inline constexpr const char* MenuItemTagProperty = "Tag";
//! The action property that holds an item's group index (an int); absent means 1.
inline constexpr const char* MenuGroupIndexProperty = "GroupIndex";

//! What SetMenuItemState changes.
inline constexpr int32_t MenuItemChecked = 1;
inline constexpr int32_t MenuItemEnabled = 2;
inline constexpr int32_t MenuItemVisible = 3;

struct THGInterface
{
    //! Queues one message on a connection: 0 when queued, else the transport's NR_* result (negative) or
    //! NR_QUEUE_FAILED. The bytes are copied; the caller keeps its buffer.
    std::function<int16_t(uint16_t netId, const void* data, int32_t length)> NetSend;
    //! Opens a connection to a console server ("host,port", at most 20 characters) for the module whose main
    //! form is `requester`: the NetId (> 0), or the failure result (0 or negative). Task windows pass the main
    //! form too and tell their connections apart by NetId.
    std::function<int32_t(QWidget* requester, const std::string& serverAddress)> NetConnect;
    //! Ends a connection and unregisters it. Call it also after a connection failed or closed.
    std::function<void(int32_t netId)> NetDisconnect;
    //! Registers a working window of the module (the shell neither shows nor moves it).
    std::function<void(QWidget* window)> AddWorkingWindow;
    //! Closes a working window of the module and unregisters it.
    std::function<void(QWidget* window)> CloseWorkingWindow;
    //! Sets Checked (1), Enabled (2) or Visible (3) of the shell's copy of one of the module's menu items.
    std::function<void(QAction* item, int32_t what, bool value)> SetMenuItemState;

    QPointer<QMenu> MainMenu;                  //!< written by the module: its main menu, or none
    int32_t NetId = 0;                         //!< free for the module; the shell never reads or writes it
    QPointer<QWidget> MainForm;                //!< written by the module: its main form (required)
    QPointer<QWidget> ActiveWindow;            //!< the module's current working window, or none
    std::vector<QPointer<QWidget>> WindowList; //!< the module's working windows, in the order they were added
    std::string ShortcutName;                  //!< the opened shortcut (empty for a module entry without shortcut)
    std::string SystemName;                    //!< the shortcut's data source (key under HG\Systems)
    std::string Params;                        //!< the shortcut's parameter text

    //! Makes the working window with this caption (compared without letter case) the active one.
    std::function<void(const QString& caption)> SelectWorkingWindow;

    //! Written by the module: a status notice of one of its connections. `status` holds the transport's code in
    //! its low 16 bits, to be read as int16_t (NS_CONNECTED 3, NS_CLOSED 10, negative failures).
    std::function<void(uint32_t netId, int32_t status)> OnStatus;
    //! Written by the module: one message received on one of its connections. The bytes are valid only while
    //! the handler runs; copy what you keep and read no more than `size` bytes.
    std::function<void(uint32_t netId, int32_t size, const char* data)> OnReceive;

    //! The module file as it was loaded. A module may write another module's path here before it closes
    //! itself: the shell then stores that path for the shortcut and opens the shortcut again.
    std::string ModulePath;
    //! When set, closing the host asks no question. A module closes itself by setting it and posting a close
    //! to its parent window: QMetaObject::invokeMethod(parent, "close", Qt::QueuedConnection).
    bool CloseNoAsk = false;
    //! The shell's frame window: the parent for the module's dialogs and message boxes.
    QPointer<QWidget> AppHandle;
};

//! The entry every plug-in module exports under the name "RunDLL".
using RunDLLProc = void(QWidget* parent, THGInterface*& intf);

} // namespace hgshared
