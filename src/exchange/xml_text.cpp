/*
 * Escapes text for XML 1.0 and builds a small indented document. xml_escaped walks the input one
 * UTF-8 sequence at a time through utf8_sequence. A bad byte or a character XML forbids becomes
 * U+FFFD, a valid multi-byte character is copied as it is, and the special ASCII characters become
 * references. XmlWriter appends everything to out_ and keeps the names of open elements on the
 * stack open_, whose depth sets the indentation. close pops that stack, and finish closes whatever
 * is left before handing out the text.
 */
#include "exchange/xml_text.hpp"

namespace kro {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at `text[i]` and its code point; 0
// when the bytes there are no valid sequence (overlong forms and
// surrogates included).
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    // Lead byte: sequence length, its payload bits, the smallest code point
    // the length may carry (shorter forms are overlong).
    struct Lead {
        unsigned char mask, value, payload;
        std::size_t length;
        char32_t min;
    };
    // The masks do not overlap, so at most one entry matches even though the loop does not stop at
    // the first match. For example, 0xC3 & 0xE0 is 0xC0, which gives a two-byte lead, while
    // continuation bytes 0x80-0xBF and bytes 0xF8 and above match no entry.
    static constexpr Lead kLeads[] = {{0xE0, 0xC0, 0x1F, 2, 0x80}, {0xF0, 0xE0, 0x0F, 3, 0x800},
                                      {0xF8, 0xF0, 0x07, 4, 0x10000}};
    const Lead* lead = nullptr;
    for (const Lead& l : kLeads)
        if ((b0 & l.mask) == l.value) lead = &l;
    if (!lead) return 0;
    const std::size_t length = lead->length;
    const char32_t min = lead->min;
    code = b0 & lead->payload;
    // A sequence cut off by the end of the text counts as invalid, so the caller replaces only its
    // lead byte and then tries the next byte.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // C0 AF decodes to 0x2F, which is below 0x80 and therefore overlong. ED A0 80 decodes to
    // 0xD800, a surrogate. F4 90 80 80 decodes to 0x110000, which is beyond 0x10FFFF. All three
    // return 0.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool allowed_in_xml(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string xml_escaped(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, i, code);
        // Only one byte is consumed, so the following bytes are each tried as the start of a new
        // sequence.
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // A forbidden character becomes one replacement for its whole length, because the loop
        // still advances by `length` below.
        if (!allowed_in_xml(code)) {
            out += kReplacement;
        } else if (length > 1) {
            out.append(text.substr(i, length));
        } else {
            switch (code) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': out += attribute ? "&#9;" : "\t"; break;
                case '\n': out += attribute ? "&#10;" : "\n"; break;
                // A carriage return is written as a reference even in character data, since XML
                // line-end handling would otherwise turn it into a line feed.
                case '\r': out += "&#13;"; break;
                default: out += static_cast<char>(code);
            }
        }
        i += length;
    }
    return out;
}

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

// Two spaces for each element still open.
void XmlWriter::indent() { out_.append(2 * open_.size(), ' '); }

void XmlWriter::start_tag(std::string_view name, const Attributes& attributes) {
    indent();
    out_ += '<';
    out_ += name;
    // Keys are written as given, and only the values pass through the escaping.
    for (const auto& [key, value] : attributes) out_ += ' ' + key + "=\"" + xml_escaped(value, true) + '"';
    out_ += '>';
}

void XmlWriter::open(std::string_view name, const Attributes& attributes) {
    start_tag(name, attributes);
    out_ += '\n';
    // The name is pushed after the tag is written, so children are indented one level deeper.
    open_.emplace_back(name);
}

void XmlWriter::close() {
    // With nothing open this does nothing.
    if (open_.empty()) return;
    // The name is popped before indenting, so the end tag lines up with its start tag.
    const std::string name = std::move(open_.back());
    open_.pop_back();
    indent();
    out_ += "</" + name + ">\n";
}

// Nothing is pushed here, so the text and the end tag stay on the start tag's line.
void XmlWriter::element(std::string_view name, std::string_view text, const Attributes& attributes) {
    start_tag(name, attributes);
    out_ += xml_escaped(text);
    out_ += "</";
    out_ += name;
    out_ += ">\n";
}

std::string XmlWriter::finish() {
    while (!open_.empty()) close();
    return std::move(out_);
}

}  // namespace kro
