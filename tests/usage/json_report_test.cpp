/*
 * Checks the exact JSON text, since its layout is what a reader of the output depends on. Each
 * adapter lists its days and periods oldest first, zeros included, and one sum in the same form
 * follows. JsonString is checked apart for its escapes.
 */
#include "usage/json_report.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/usage_fixture.h"

namespace {

using testsupport::Day;

TEST(UsageJson, OneObjectWithEveryAdapterAndTheSum) {
    usage::History h;
    h.adapters = {{1, "00-A0-C9-12-34-56", "eth0", true}};
    h.days = {{1, Day(2027, 1, 3), 123, 45}, {1, Day(2026, 12, 20), 1, 2}};
    // Billing day 15 without an amount: 3 January then belongs to the period from 15 December,
    // which gathers both rows as 123 + 1 = 124 and 45 + 2 = 47.
    h.allowances["00-A0-C9-12-34-56"] = {std::nullopt, 15};
    const std::string json = usage::UsageJson(h, Day(2027, 1, 3));
    EXPECT_EQ(json.rfind("{\"adapters\":[{\"id\":\"00-A0-C9-12-34-56\",\"name\":\"eth0\",\"days\":["
                         "{\"date\":\"2026-12-04\",\"received\":0,\"sent\":0},",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("{\"date\":\"2026-12-20\",\"received\":1,\"sent\":2}"), std::string::npos);
    EXPECT_NE(json.find("{\"date\":\"2027-01-03\",\"received\":123,\"sent\":45}],\"periods\":["
                        "{\"start\":\"2026-01-15\",\"received\":0,\"sent\":0}"),
              std::string::npos);
    EXPECT_NE(json.find("{\"start\":\"2026-12-15\",\"received\":124,\"sent\":47}]}],\"sum\":{\"days\":["),
              std::string::npos);
    // The sum's periods go by calendar months (it has no billing day of its own).
    EXPECT_NE(json.find("{\"start\":\"2027-01-01\",\"received\":123,\"sent\":45}]}}"), std::string::npos);
}

TEST(JsonString, EscapesAndKeepsTextValid) {
    EXPECT_EQ(usage::JsonString("eth0"), "\"eth0\"");
    EXPECT_EQ(usage::JsonString("a\"b\\c\n"), "\"a\\\"b\\\\c\\u000a\"");
    EXPECT_EQ(usage::JsonString("全"), "\"全\"");
    // A byte that is not valid UTF-8 becomes U+FFFD, written as EF BF BD, so the output stays
    // valid text.
    EXPECT_EQ(usage::JsonString("x\xff" "y"), "\"x\xEF\xBF\xBDy\"");
}

}  // namespace
