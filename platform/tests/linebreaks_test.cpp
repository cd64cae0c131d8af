// Each form of line break is one break.
#include "LineBreaks.h"

#include <gtest/gtest.h>

TEST(LineBreaks, EachFormIsOneBreak)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"un\n\rdeux", {"un", "deux"}},
        {"un\r\ndeux", {"un", "deux"}},
        {"un\ndeux", {"un", "deux"}},
        {"un\rdeux", {"un", "deux"}},
        {"un\n\r\n\rdeux", {"un", "", "deux"}}, // two breaks: an empty line between
        {"un\r\n\r\ndeux", {"un", "", "deux"}},
        {"un\n\ndeux", {"un", "", "deux"}},
        {"un\r\rdeux", {"un", "", "deux"}},
        {"un\r\n\rdeux", {"un", "", "deux"}},   // CR LF, then CR
        {"un\n\r", {"un", ""}},
        {"\n\run", {"", "un"}},
        {"", {""}},
        {"sans fin de ligne", {"sans fin de ligne"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextLines(c.text), c.lines) << c.text;
        std::string joined;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            joined += (i ? "\n" : "") + c.lines[i];
        EXPECT_EQ(NormalizeLineBreaks(c.text), joined) << c.text;
    }
}
