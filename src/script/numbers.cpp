// Locale-free atoi/atof for the data: "1.5", ".5" and "-3" read the same on every system.
#include "script/numbers.h"

#include <charconv>
#include <climits>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads sign and digits from position i; returns the clamped value.
int ReadDigits(std::string_view text, size_t i)
{
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// For a decimal text out of a float's range: true when it is too large (strtof
// gives the largest value), false when too small (strtof gives 0). The decimal
// exponent of its first significant digit decides: floats span 1e-45 to 3.4e38,
// so an out-of-range text lies clearly on one side.
bool OverflowsFloat(std::string_view number)
{
    long long magnitude = 0;  // digits before the point, less the leading zeros
    bool significant = false;
    bool afterPoint = false;
    size_t k = 0;
    for (; k < number.size() && number[k] != 'e' && number[k] != 'E'; ++k) {
        if (number[k] == '.') {
            afterPoint = true;
            continue;
        }
        if (!significant && number[k] == '0') {
            if (afterPoint)
                --magnitude;
            continue;
        }
        if (!significant) {
            significant = true;
            if (afterPoint)
                --magnitude;
        }
        if (significant && !afterPoint)
            ++magnitude;
    }
    if (!significant)
        return false;
    long long exponent = 0;
    bool negativeExponent = false;
    if (k < number.size()) {
        ++k;
        if (k < number.size() && (number[k] == '+' || number[k] == '-'))
            negativeExponent = number[k++] == '-';
        for (; k < number.size() && IsDigit(number[k]); ++k)
            exponent = exponent < 100000000 ? exponent * 10 + (number[k] - '0') : exponent;
    }
    return magnitude + (negativeExponent ? -exponent : exponent) > 0;
}

} // namespace

int ReadInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return ReadDigits(text, i);
}

float ReadFloat(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only plain decimal forms: digits, a point, digits, an optional exponent.
    size_t end = i;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            while (exponent < text.size() && IsDigit(text[exponent]))
                ++exponent;
            end = exponent;
        }
    }
    float value = 0.0f;
    const std::from_chars_result result =
        std::from_chars(text.data() + i, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = OverflowsFloat(text.substr(i, end - i)) ? 3.4028235e38f : 0.0f;
    else if (result.ec != std::errc())
        value = 0.0f;
    return negative ? -value : value;
}

bool ParseWholeNumber(std::string_view text, int* value)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k) {
        if (!IsDigit(text[k]))
            return false;
    }
    *value = ReadDigits(text, 0);
    return true;
}
