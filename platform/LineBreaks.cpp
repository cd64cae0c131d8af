/*
 * Splits text at line breaks in one pass and joins the lines again with LF.
 */
#include "LineBreaks.h"

std::vector<std::string> TextLines(std::string_view text)
{
    // Starting with one line means empty text gives one empty line, and a final break leaves an
    // empty last line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            lines.back() += c;
            continue;
        }
        // A pair of the two different characters is one break.
        const char other = c == '\n' ? '\r' : '\n';
        // "a\n\r\nb" gives "a", "", "b": LF CR pairs up, the second LF stands alone.
        if (i + 1 < text.size() && text[i + 1] == other)
            ++i;
        lines.emplace_back();
    }
    return lines;
}

std::string NormalizeLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool first = true;
    for (const std::string& line : TextLines(text)) {
        if (!first)
            out += '\n';
        out += line;
        first = false;
    }
    return out;
}
