// Connecting published handlers: ui::connect is QObject::connect with the handler run through guarded(), so an
// exception from the handler goes to its scope's exception handler instead of into Qt's event loop. Connect
// every handler of a form this way.
//
//   ui::connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
//   ui::connect(tmrMsg, &ui::TTimer::fired, this, [this] { tmrMsgFired(); });
//
// The handler may take fewer arguments than the signal carries, as with Qt.
#pragma once

#include "ui/ExceptionRoute.h"

#include <QObject>

#include <type_traits>
#include <utility>

namespace ui {

//! A signal to a member function of the receiver; the connection ends with the receiver.
template <typename Sender, typename Signal, typename Receiver, typename Class, typename Result, typename... Args>
QMetaObject::Connection connect(const Sender* sender, Signal signal, Receiver* receiver,
                                Result (Class::*handler)(Args...))
{
    static_assert(std::is_base_of_v<Class, Receiver>, "the handler must be a member of the receiver");
    return QObject::connect(sender, signal, receiver, [receiver, handler](Args... args) {
        guarded(receiver, [&] { (receiver->*handler)(std::forward<Args>(args)...); });
    });
}

namespace detail {

template <typename Sender, typename Signal, typename Functor, typename Result, typename... Args>
QMetaObject::Connection connectFunctor(const Sender* sender, Signal signal, QObject* context, Functor functor,
                                       Result (Functor::*)(Args...) const)
{
    return QObject::connect(sender, signal, context, [context, functor = std::move(functor)](Args... args) {
        guarded(context, [&] { functor(std::forward<Args>(args)...); });
    });
}

template <typename Sender, typename Signal, typename Functor, typename Result, typename... Args>
QMetaObject::Connection connectFunctor(const Sender* sender, Signal signal, QObject* context, Functor functor,
                                       Result (Functor::*)(Args...))
{
    return QObject::connect(sender, signal, context, [context, functor = std::move(functor)](Args... args) mutable {
        guarded(context, [&] { functor(std::forward<Args>(args)...); });
    });
}

} // namespace detail

//! A signal to a lambda; `context` gives the scope for exceptions and ends the connection when it goes.
template <typename Sender, typename Signal, typename Functor>
requires(!std::is_member_function_pointer_v<Functor>) QMetaObject::Connection
    connect(const Sender* sender, Signal signal, QObject* context, Functor functor)
{
    return detail::connectFunctor(sender, signal, context, std::move(functor), &Functor::operator());
}

} // namespace ui
