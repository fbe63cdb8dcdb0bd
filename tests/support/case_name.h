#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// The test-name suffix of one case of a parameterised test: the case number,
// then its description cut down to ASCII letters and digits joined by single
// underscores, at most 40 characters ("3_report_3_doc"). The number keeps the
// names unique where descriptions repeat or hold no ASCII at all; the rest
// tells a reader of the test list which case failed. Names never depend on
// object bytes or addresses, so they are the same in every run.
std::string CaseName(std::size_t index, std::string_view description);
std::string CaseName(std::size_t index, const char* description);
std::string CaseName(std::size_t index, const std::string& description);
std::string CaseName(std::size_t index, const QString& description);
