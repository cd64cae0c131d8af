#include "Exception.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SysUtils, ShortStringCutsAt255CharactersNeverInsideOne)
{
    struct Case { std::string in; std::size_t bytes; };
    const std::string e = "\xC3\xA9"; // é, two bytes
    std::string e255, e256;
    for (int i = 0; i < 255; ++i) e255 += e;
    e256 = e255 + e;
    const Case cases[] = {
        {"", 0},
        {std::string(255, 'a'), 255},
        {std::string(256, 'a'), 255},
        {e255, 510},
        {e256, 510},
        {std::string(254, 'a') + e + "b", 256},
    };
    for (const auto& c : cases) {
        const std::string out = ShortString(c.in);
        EXPECT_EQ(out.size(), c.bytes);
        EXPECT_LE(CharCount(out), 255u);
        EXPECT_EQ(c.in.compare(0, out.size(), out), 0);
    }
    EXPECT_EQ(ShortConcat(std::string(200, 'x'), std::string(100, 'y')).size(), 255u);
}

TEST(SysUtils, IntToStrAndStrToInt)
{
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
    EXPECT_EQ(StrToInt("15007485"), 15007485);
    EXPECT_EQ(StrToInt("-17"), -17);
    EXPECT_EQ(StrToInt(" 1"), 1); // leading blanks are passed over
    for (const char* bad : {"", " ", "12a", "99999999999"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(SysUtils, StrToIntTakesSignsAndHexadecimalForms)
{
    const std::pair<const char*, int> good[] = {
        {"$000000FF", 255},       {"$ff", 255},           {"0x00E4FEFD", 15007485}, {"0XFF", 255},
        {"+42", 42},              {"-0", 0},              {"007", 7},               {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"$7FFFFFFF", INT32_MAX}, {"$FFFFFFFF", -1},      {"$80000000", INT32_MIN},
        {"-$10", -16},            {"+0x10", 16},          {"$0000000000FF", 255},   {"0", 0},
        {" 255", 255},            {"  $FF", 255},         {" -7", -7},
    };
    for (const auto& [text, value] : good)
        EXPECT_EQ(StrToInt(text), value) << text;
    for (const char* bad : {"$", "0x", "-", "+", "$G", "0xFG", "$100000000", "2147483648", "-2147483649", "x10",
                            "$ FF", "1 ", "--1", "+-1", "1e3", "0x-1", "$-1", "12 34"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(SysUtils, DateToStrIsDayMonthYear)
{
    struct Case {
        TDateTime serial;
        const char* text;
    };
    const Case cases[] = {{25569, "01/01/1970"}, {36526, "01/01/2000"}, {46382, "26/12/2026"}, {36585, "29/02/2000"},
                          {2, "01/01/1900"}};
    for (const Case& c : cases)
        EXPECT_EQ(DateToStr(c.serial), c.text);
    EXPECT_EQ(Date(), static_cast<TDateTime>(static_cast<long long>(Date())));
}
