// The end of an instance waits for the module's modal calls: it runs from the event loop once the outermost one
// has returned, also when a modal call began after the end was asked for, and never once its context has gone.
#include "admin/frame/ModalScope.h"

#include "ui/testing/ScriptedResponder.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using arkadmin::afterModalCalls;
using arkadmin::ModalScope;
using ui::testing::runPendingEvents;

TEST(ModalScope, AnEndWaitsForTheOutermostModalCallAndGoesWithItsContext)
{
    QObject context;
    int ended = 0;
    const auto end = [&] { ++ended; };

    {
        const ModalScope outer;
        afterModalCalls(&context, end);
        runPendingEvents(); // the loop of the outer call
        {
            const ModalScope inner;
        }
        runPendingEvents();
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(ModalScope::running());
    }
    EXPECT_FALSE(ModalScope::running());
    EXPECT_EQ(ended, 0); // queued: the caller of the modal call finishes first
    runPendingEvents();
    EXPECT_EQ(ended, 1);

    // Asked for outside any modal call, but a box opens before the queued call runs.
    afterModalCalls(&context, end);
    {
        const ModalScope box;
        runPendingEvents();
        EXPECT_EQ(ended, 1);
    }
    runPendingEvents();
    EXPECT_EQ(ended, 2);

    // The context goes while the end waits.
    auto instance = std::make_unique<QObject>();
    {
        const ModalScope form;
        afterModalCalls(instance.get(), end);
        runPendingEvents();
        instance.reset();
    }
    runPendingEvents();
    EXPECT_EQ(ended, 2);
}
