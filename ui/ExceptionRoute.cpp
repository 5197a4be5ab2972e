/*
 * Finds the handler for an escaped exception by walking from the sender up its parents, and falls
 * back to the default handler and then to the log. A handler is stored in an ExceptionScope child
 * of the object it covers, at most one per object, since setExceptionHandler() replaces an
 * existing one in place. Scopes are read without a lock, while the default handler is shared
 * between threads and guarded by a mutex.
 */
#include "ui/ExceptionRoute.h"

#include <QDebug>
#include <QObject>

#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace ui {

namespace {

// Carries a scope's handler as a child object, so that it goes with its scope.
class ExceptionScope : public QObject
{
public:
    ExceptionScope(QObject* scope, ExceptionHandler handler) : QObject(scope), m_handler(std::move(handler)) {}

    void setHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    const ExceptionHandler& handler() const { return m_handler; }

private:
    ExceptionHandler m_handler;
};

// Looks at direct children only; handleException() does the climbing. The class has no Q_OBJECT
// macro, so dynamic_cast is what recognises it.
ExceptionScope* scopeOf(const QObject* object)
{
    for (QObject* child : object->children()) {
        if (auto* scope = dynamic_cast<ExceptionScope*>(child))
            return scope;
    }
    return nullptr;
}

std::mutex& defaultLock()
{
    static std::mutex lock;
    return lock;
}

ExceptionHandler& defaultHandler()
{
    static ExceptionHandler handler;
    return handler;
}

std::string demangle(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. If it fails, the raw name
    // is returned; "St13runtime_error" normally becomes "std::runtime_error".
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

void logUnhandled(QObject* sender, std::exception_ptr error)
{
    qCritical().noquote() << "Exception in a handler of" << (sender ? sender->metaObject()->className() : "nothing")
                          << QString::fromStdString(describeException(error));
}

} // namespace

void setExceptionHandler(QObject* scope, ExceptionHandler handler)
{
    ExceptionScope* existing = scopeOf(scope);
    if (!handler) {
        // Deleting null does nothing, so removing a handler that was never installed is harmless.
        delete existing;
        return;
    }
    if (existing)
        existing->setHandler(std::move(handler));
    else
        new ExceptionScope(scope, std::move(handler)); // owned by the scope object
}

void setDefaultExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard guard(defaultLock());
    defaultHandler() = std::move(handler);
}

void handleException(QObject* sender, std::exception_ptr error) noexcept
{
    try {
        for (QObject* object = sender; object; object = object->parent()) {
            if (ExceptionScope* scope = scopeOf(object)) {
                ExceptionHandler handler = scope->handler(); // a copy: the handler may remove its own scope
                handler(sender, error);
                return;
            }
        }
        ExceptionHandler handler;
        {
            // The lock covers the copy alone. A handler may therefore call
            // setDefaultExceptionHandler() without blocking on a mutex its own thread holds.
            std::lock_guard guard(defaultLock());
            handler = defaultHandler();
        }
        if (handler)
            handler(sender, error);
        else
            logUnhandled(sender, error);
    } catch (...) {
        // Logs what the handler threw, not the exception it was given; outer scopes are not tried.
        logUnhandled(sender, std::current_exception());
    }
}

// Rethrows to learn the type, so the pointer must not be null. A std::runtime_error("disk full")
// gives "std::runtime_error: disk full", while a thrown int gives just "int".
std::string describeException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return demangle(typeid(exception).name()) + ": " + exception.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? demangle(type->name()) : std::string("unknown exception");
    }
}

} // namespace ui
