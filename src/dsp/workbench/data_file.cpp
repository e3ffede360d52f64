/*
 * Saves and loads *.dat sample files. save_data_file checks the target with
 * check_replaceable_file, then writes data_file_text atomically. load_data_file reads at most
 * kMaxDataFileBytes and passes the text to parse_data_file_text. That parser splits at whitespace,
 * counts lines for its messages and replaces `samples` only on success.
 */
#include "dsp/workbench/data_file.hpp"

#include "core/atomic_file.hpp"
#include "dsp/text_numbers.hpp"
#include "dsp/workbench/file_target.hpp"

namespace kro::workbench {

std::string data_file_text(const std::vector<double>& samples) {
    std::string text;
    for (const double v : samples) text += printf_text("%f\n", v);
    return text;
}

Status parse_data_file_text(std::string_view text, const std::string& name, std::vector<double>& samples,
                            std::size_t max_samples) {
    std::vector<double> read;
    int line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') ++line;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            ++at;
            continue;
        }
        std::size_t end = text.find_first_of(" \t\r\n\v\f", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        double v = 0.0;
        if (!parse_whole_double(word, v))
            return Status::failure("File " + name + ", line " + std::to_string(line) + ": \"" +
                                   std::string(word.substr(0, 40)) + "\" is not a finite number");
        // Tested before the push, so exactly max_samples numbers are accepted.
        if (read.size() >= max_samples)
            return Status::failure("File " + name + " holds more than " + std::to_string(max_samples) + " samples");
        read.push_back(v);
        at = end;
    }
    if (read.empty()) return Status::failure("File " + name + " empty");
    // On any failure above, the caller's samples stay as they were.
    samples = std::move(read);
    return {};
}

Status save_data_file(const std::string& path, const std::vector<double>& samples) {
    if (Status s = check_replaceable_file(path); !s) return s;
    return write_file_atomically(path, data_file_text(samples));
}

Status load_data_file(const std::string& path, std::vector<double>& samples) {
    std::string content;
    if (Status s = read_whole_file(path, content, kMaxDataFileBytes); !s)
        return Status::failure(open_error(path) + "\n" + s.message());
    return parse_data_file_text(content, path, samples);
}

}  // namespace kro::workbench
