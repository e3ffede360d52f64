/*
 * Decides whether a named path may be written over and formats the shared open-failure message.
 * check_replaceable_file accepts a missing path or a readable regular file.
 */
#include "dsp/workbench/file_target.hpp"

#include <filesystem>
#include <fstream>

namespace kro::workbench {

Status check_replaceable_file(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Any status error other than a missing file is reported as an open failure.
    if (ec && status.type() != std::filesystem::file_type::not_found) return Status::failure(open_error(path));
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (status.type() != std::filesystem::file_type::regular)
        return Status::failure(path + " is not a regular file; it is not written over");
    // Readability is tested by actually opening the file for reading.
    if (!std::ifstream(path)) return Status::failure(path + " cannot be read; it is not written over");
    return {};
}

std::string open_error(const std::string& path) { return "Error openning file " + path; }

}  // namespace kro::workbench
