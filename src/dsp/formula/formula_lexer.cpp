/*
 * Splits formula text into tokens one at a time. next() skips blanks and decides the kind by the
 * first character; for numbers and identifiers it takes the whole run of characters up to a
 * terminator, then reads the number's leading decimal part or lower-cases the name. Errors carry
 * the offset of the word's first character, which message_at turns into the text shown to the
 * user.
 */
#include "dsp/formula/formula_lexer.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kro::formula {

namespace {

constexpr std::string_view kDelimiters = "+-^/%=;(),><*";
// These are the delimiters plus blank and tab, so any other character, ':' and '.' included, stays
// inside a word: 'abc:bhz:t' is one identifier.
constexpr std::string_view kTerminators = " \t;,+-<>/*%^=()";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the decimal number at the start of `s`: digits, an optional
// fraction, an optional exponent with digits; 0 when there is no digit
// before the exponent.
std::size_t leading_number_length(std::string_view s) {
    std::size_t i = 0, digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    // Checked before the exponent, so '.' or '.e5' gives 0 and is refused.
    if (digits == 0) return 0;
    // The exponent needs a digit right after the 'e'. A sign never gets here because it ends the
    // word, so '1e3' is 1000 and '2e' is 2.
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E') && is_digit(s[i + 1])) {
        i += 2;
        while (i < s.size() && is_digit(s[i])) ++i;
    }
    return i;
}

}  // namespace

std::string message_at(std::string_view message, std::size_t offset) {
    return std::string(message) + " (at character " + std::to_string(offset + 1) + ")";
}

Token Lexer::next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    Token token;
    token.offset = pos_;
    // At the end of the text the token keeps kind End, and its offset is the text length, one past
    // the last character.
    if (pos_ == text_.size()) return token;
    const char c = text_[pos_];
    if (kDelimiters.find(c) != std::string_view::npos) {
        ++pos_;
        token.kind = TokenKind::Delimiter;
        token.delimiter = c;
        return token;
    }
    const bool number = is_digit(c) || c == '.';
    if (!number && !is_letter(c)) {
        ++pos_;
        token.kind = TokenKind::Other;
        return token;
    }
    std::size_t end = pos_;
    while (end < text_.size() && kTerminators.find(text_[end]) == std::string_view::npos) ++end;
    const std::string_view word = text_.substr(pos_, end - pos_);
    if (word.size() > kMaxTokenLength)
        throw FormulaError{std::string(number ? "Number" : "Name") + " longer than " +
                               std::to_string(kMaxTokenLength) + " characters",
                           pos_};
    token.text = std::string(word);
    if (number) {
        const std::size_t length = leading_number_length(word);
        if (length == 0) throw FormulaError{"'" + token.text + "' is not a number", pos_};
        // Only the leading number is converted, while token.text keeps the whole word ('2w'). A
        // value beyond double range, such as 1e999, is refused.
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + length, token.number);
        if (ec != std::errc() || !std::isfinite(token.number))
            throw FormulaError{"Number out of range: '" + token.text + "'", pos_};
        token.kind = TokenKind::Number;
    } else {
        for (char& ch : token.text)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        token.kind = TokenKind::Identifier;
    }
    pos_ = end;
    return token;
}

}  // namespace kro::formula
