#pragma once
// Tokens of the formula language.
//
// Blanks and tabs before a token are skipped. A token is, by its first
// character: the end of the text; one of the delimiters + - ^ / % = ; ( ) ,
// > < *; a number (a digit or "."); an identifier (a letter); or any other
// character, which no grammar rule accepts. Numbers and identifiers run up
// to the next blank, tab, end of text or one of " ;,+-<>/*%^=()", so the
// text 1e-3 is the number 1, "-" and 3. A number's value is the longest
// decimal number its text begins with ("2w" is 2, "1e3" is 1000).
// Identifiers are lower-cased.

#include <cstddef>
#include <string>
#include <string_view>

namespace kro::formula {

// The longest identifier or number the language accepts.
inline constexpr std::size_t kMaxTokenLength = 1023;

// What ends an evaluation: the message and the offset (from 0) in the
// formula text of the token at which it was found.
struct FormulaError {
    std::string message;
    std::size_t offset = 0;
};

// "MESSAGE (at character N)", N counted from 1; the end of the text is the
// character after the last one.
std::string message_at(std::string_view message, std::size_t offset);

enum class TokenKind { End, Delimiter, Number, Identifier, Other };

struct Token {
    TokenKind kind = TokenKind::End;
    char delimiter = 0;  // for Delimiter
    std::string text;    // for Identifier (lower-cased) and Number
    double number = 0;   // for Number
    std::size_t offset = 0;

    bool is(char d) const { return kind == TokenKind::Delimiter && delimiter == d; }
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}
    // The next token. Throws FormulaError for an identifier or number longer
    // than kMaxTokenLength, a number without digits and a number too large
    // for a double.
    Token next();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace kro::formula
