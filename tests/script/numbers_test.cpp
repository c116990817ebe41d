// Numbers in data read as atoi and atof read them in the C locale, including texts
// that lie outside a float's range.
#include <gtest/gtest.h>

#include <string>

#include "script/eventloop.h"
#include "script/numbers.h"
#include "support/managers.h"

TEST(Numbers, FloatsReadAsAtofReadsThem)
{
    const std::string tiny = "0." + std::string(60, '0') + "1";
    const std::string huge = "1" + std::string(60, '0');
    struct Case {
        std::string text;
        float expected;
    };
    const Case cases[] = {
        {"1.5", 1.5f},
        {" -.25x", -0.25f},
        {"2e3", 2000.0f},
        {"abc", 0.0f},
        {tiny, 0.0f},                          // underflow: 0, not the largest value
        {"-" + tiny, -0.0f},
        {"1e-60", 0.0f},
        {huge, 3.4028235e38f},
        {"-" + huge, -3.4028235e38f},
        {huge + "e-5", 3.4028235e38f},         // still far too large after the exponent
        {"0.00001e60", 3.4028235e38f},
        {"1e99999999999999999999", 3.4028235e38f},
        {"0." + std::string(80, '0') + "e999", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFloat(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Numbers, AWaitTooShortForAFloatEndsAtOnce)
{
    testing_support::Installed<CEventLoop> loop;
    loop.AddEvents(("wait 0." + std::string(60, '0') + "1").c_str(), nullptr);
    loop.Update(0.016f);
    EXPECT_FALSE(loop.IsBusy());
}
