/*
 * Loads probe modules from shared libraries and checks how they work with a host window. Host
 * stands in for the shell: its open() loads a module, looks up RunDLL and calls it with the window
 * and an interface, through which the module hands back its form and reports its calls. An
 * exception thrown in a module's handler reaches the handler set on the host window. The remaining
 * tests check that modules keep separate state, export only their entry and can have their handle
 * released while a form lives.
 */
#include "ui/PluginModule.h"

#include "ui/ExceptionRoute.h"
#include "ui/Form.h"
#include "ui/Screen.h"
#include "ui/testing/Screenshot.h"
#include "ui/tests/plugins/ProbeInterface.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string modulePath(const std::string& name)
{
    // Without the variable the current folder is searched, so "ui_probe_a" becomes
    // ./libui_probe_a.so.
    const char* folder = std::getenv("HELMGATE_LIB");
    return std::string(folder ? folder : ".") + "/lib" + name + ".so";
}

// A host window with its interface, as the shell makes one per opened module.
struct Host
{
    Host()
    {
        window.setLayout(new QVBoxLayout);
        window.resize(300, 200);
        // This lambda and the one below capture this, so a Host must stay where it was built and
        // not be copied or moved.
        intf.notifyHost = [this](const std::string& text) { calls.push_back(text); };
        ui::setExceptionHandler(&window, [this](QObject*, std::exception_ptr error) {
            exceptions.push_back(ui::describeException(error));
        });
    }

    //! Loads the module and calls its entry; the module stays loaded.
    void open(const std::string& name)
    {
        auto loaded = ui::PluginModule::load(modulePath(name));
        // A failed ASSERT only returns from open(), not from the test. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they stop as well.
        ASSERT_TRUE(loaded) << loaded.error().text;
        module.emplace(std::move(loaded.value()));
        auto* entry = module->function<ProbeEntry>("RunDLL");
        ASSERT_NE(entry, nullptr);
        ProbeInterface* pointer = &intf;
        entry(&window, pointer);
        ASSERT_NE(intf.mainForm, nullptr);
        window.layout()->addWidget(intf.mainForm);
    }

    QPushButton* button(const char* name) const { return intf.mainForm->findChild<QPushButton*>(name); }

    QWidget window;
    ProbeInterface intf;
    // Members are destroyed in reverse order, so this handle goes before window and the module's
    // form inside it. That relies on the code staying loaded after the handle is released.
    std::optional<ui::PluginModule> module;
    std::vector<std::string> calls;
    std::vector<std::string> exceptions;
};

} // namespace

TEST(PluginModule, ModulePutsAFormIntoTheHostAndCallsBack)
{
    Host host;
    ASSERT_NO_FATAL_FAILURE(host.open("ui_probe_a"));
    host.window.show();

    // The module's form is one of ours: the shared base class and the screen's list know it.
    auto* form = qobject_cast<ui::TForm*>(host.intf.mainForm);
    // qobject_cast succeeds only if the module and the host use the same TForm metaobject. A
    // module with its own copy of the base class would give null here.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), &host.window);
    const auto forms = ui::Screen::instance().forms();
    EXPECT_NE(std::find(forms.begin(), forms.end(), form), forms.end());

    QTest::mouseClick(host.button("btnHello"), Qt::LeftButton);
    EXPECT_EQ(host.calls, std::vector<std::string>{"hello from plugin_ui_probe_a::TfrmProbe"});

    QTest::mouseClick(host.button("btnFail"), Qt::LeftButton);
    EXPECT_EQ(host.exceptions, std::vector<std::string>{"std::runtime_error: probe handler failed"});

    EXPECT_FALSE(ui::testing::saveScreenshot(host.window, "probe-module-in-host").isEmpty());
}

TEST(PluginModule, TwoModulesWithTheSameClassDoNotShareState)
{
    Host first;
    Host second;
    ASSERT_NO_FATAL_FAILURE(first.open("ui_probe_a"));
    ASSERT_NO_FATAL_FAILURE(second.open("ui_probe_b"));

    const int a1 = first.intf.nextCount();
    const int a2 = first.intf.nextCount();
    const int b1 = second.intf.nextCount();
    // A shared counter would give a1 + 2 here, after two calls in the first module. Comparing with
    // a1 avoids assuming where counting starts.
    EXPECT_EQ(b1, a1); // each module counts on its own
    EXPECT_EQ(a2, a1 + 1);
    EXPECT_STRNE(first.intf.mainForm->metaObject()->className(), second.intf.mainForm->metaObject()->className());
}

TEST(PluginModule, OnlyTheEntryIsExported)
{
    auto module = ui::PluginModule::load(modulePath("ui_probe_a"));
    ASSERT_TRUE(module) << module.error().text;
    EXPECT_NE(module->symbol("RunDLL"), nullptr);
    // These are the mangled names of probe::Counter::next() and of its static variable count. If
    // they were exported, the dynamic loader could bind both modules to one copy and their counts
    // would mix.
    EXPECT_EQ(module->symbol("_ZN5probe7Counter4nextEv"), nullptr);
    EXPECT_EQ(module->symbol("_ZZN5probe7Counter4nextEvE5count"), nullptr);
}

TEST(PluginModule, FormsOutliveTheReleasedHandle)
{
    Host host;
    ASSERT_NO_FATAL_FAILURE(host.open("ui_probe_a"));
    host.module.reset(); // "unloading": the code stays because the form still runs it
    QTest::mouseClick(host.button("btnHello"), Qt::LeftButton);
    EXPECT_EQ(host.calls.size(), 1u);
    // Deleting the form also removes it from the window, which therefore does not delete it again.
    delete host.intf.mainForm; // the module's destructor and metaobject are still there
}

TEST(PluginModule, MissingFileGivesTheLoaderText)
{
    auto module = ui::PluginModule::load(modulePath("ui_no_such_module"));
    ASSERT_FALSE(module);
    // Only the file name is looked for, since the rest of the text is the system loader's own
    // wording.
    EXPECT_NE(module.error().text.find("ui_no_such_module"), std::string::npos);
}
