/*
 * Scans a byte view once, opening each run of letters or digits with "_"; the other overloads only
 * turn their text into such a view.
 */
#include "support/case_name.h"

namespace {

constexpr std::size_t MaxDescription = 40;

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string CaseName(std::size_t index, std::string_view description)
{
    std::string name = std::to_string(index);
    std::string words;
    bool gap = true; // the number is always followed by "_" before the words
    for (const char c : description) {
        // The count includes the leading "_": at 39 a pass can still add "_" and a character,
        // giving 41, or 40 without that first "_".
        if (words.size() >= MaxDescription)
            break;
        if (IsNameChar(c)) {
            if (gap)
                words += '_';
            words += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name + words;
}

std::string CaseName(std::size_t index, const char* description)
{
    return CaseName(index, std::string_view(description));
}

std::string CaseName(std::size_t index, const std::string& description)
{
    return CaseName(index, std::string_view(description));
}

std::string CaseName(std::size_t index, const QString& description)
{
    // Held in a named variable because the view points into its bytes.
    const QByteArray utf8 = description.toUtf8();
    return CaseName(index, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}
