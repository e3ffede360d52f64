#pragma once
// Writing XML 1.0 by hand: escaped text and a small element writer that
// indents and closes what it opened. Text from outside (station names,
// comments, identifiers typed by the analyst) may hold anything; what XML
// cannot carry is replaced, never written raw.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kro {

// `text` as XML character data (`attribute` false) or as the value of an
// attribute in double quotes (`attribute` true): & < > " ' become entity
// references; in attributes tab, line feed and carriage return become
// character references so that they survive attribute normalisation. Bytes
// that are no valid UTF-8, and characters XML 1.0 forbids (controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF), become U+FFFD.
std::string xml_escaped(std::string_view text, bool attribute = false);

class XmlWriter {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // Starts the document with the XML declaration.
    XmlWriter();

    // <name attributes...> on a line of its own; the attribute values are escaped.
    void open(std::string_view name, const Attributes& attributes = {});
    // </name> of the innermost open element.
    void close();
    // <name attributes...>text</name> on one line; the text is escaped.
    void element(std::string_view name, std::string_view text, const Attributes& attributes = {});

    // Closes whatever is still open and gives the document.
    std::string finish();

private:
    void indent();
    void start_tag(std::string_view name, const Attributes& attributes);

    std::string out_;
    std::vector<std::string> open_;
};

}  // namespace kro
