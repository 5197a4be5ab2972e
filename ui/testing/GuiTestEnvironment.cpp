// The application object of a GUI test program: made before the first test, destroyed after the last, so
// that widgets of every test live inside it.
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiTestEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "helmgate-test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<ui::Application>(argc, argv);
    }

    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<ui::Application> m_application;
};

[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

} // namespace
