#pragma once

#include "scenario/Scenario.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace patrol::test {

// A scenario line and what its report must hold.
struct ReportCase {
    const char* script;
    const char* report;
};

// Each line is refused before any run, with one error that holds its report.
inline void expectRefusedBeforeTheRun(std::span<const ReportCase> cases) {
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> errors;
        EXPECT_FALSE(Scenario::parse(c.script, "inline", errors).has_value());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.report), std::string::npos) << errors[0];
    }
}

} // namespace patrol::test
