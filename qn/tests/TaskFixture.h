// A running task for the tests of the general services: a task context made current, with an error-text ring and
// a trace table the test can read back.
#pragma once

#include "qn/ErrorTextRing.h"
#include "qn/TaskContext.h"
#include "qn/TraceTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TaskFixture : public testing::Test
{
protected:
    TaskFixture() : m_scope(&m_context)
    {
        qn::IGTIN(qn::IGTCRE(64, ""));
        qn::IGEINI();
    }

    //! The texts of the ring from first to last.
    std::vector<std::string> ringTexts()
    {
        std::vector<std::string> texts;
        std::string_view text;
        bool more = true;
        while (more) {
            more = qn::IGENXT(text);
            texts.emplace_back(text);
        }
        return texts;
    }
    //! The trace entries, oldest first, without their time of day.
    std::vector<std::string> traceLines()
    {
        std::vector<qn::TraceEntry> entries(64);
        entries.resize(size_t(qn::IGTDMP(0, entries)));
        std::vector<std::string> lines;
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            lines.emplace_back(entry->data() + 11);
        return lines;
    }
    bool traced(const std::string& text)
    {
        for (const std::string& line : traceLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    qn::TaskContext m_context;
    qn::TaskContextScope m_scope;
};
