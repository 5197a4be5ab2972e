// Modal calls of the plug-in and the ends of instances that wait for them. A form's modal loop, a box of the
// dialog service or a file or printer dialog runs a nested event loop, in which a reply or a connection notice
// may end an instance; an instance freed there would leave the handler that opened the modal call running on
// freed memory (the instance and everything it owns, the modal form included). So every modal call of the module
// runs inside a ModalScope, and an instance ends through afterModalCalls: from the event loop once no modal call
// of the module is running, that is after the outermost one has returned and its caller has gone back to the loop.
//
// The count is the module's, not an instance's: a handler of one instance may lie on the stack below the modal
// loop of another. Boxes that the shell itself shows are not counted; the shell's calls that the plug-in makes
// show none.
//
// Threading: GUI thread only.
#pragma once

#include <functional>

class QObject;

namespace arkadmin {

//! Counts a modal call of the module while it runs.
class ModalScope
{
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    //! A modal call of the module is running.
    static bool running();
};

//! Runs `end` from the event loop once no modal call of the module is running; dropped when `context` has gone.
void afterModalCalls(QObject* context, std::function<void()> end);

} // namespace arkadmin
