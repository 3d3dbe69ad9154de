// rowname.h - readable names for the rows of parameterised tests: a failure names the row
// by what it holds (the text parsed, the key pressed, the format compiled), not by a byte
// dump or a bare index.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

// A test name made of text: letters and digits kept, every run of other characters one
// '_', at most 80 characters, then the row's index so that two rows never share a name.
inline std::string NameOfRow(const std::string& text, size_t index) {
    constexpr size_t kMaxText = 80;
    std::string name;
    for (unsigned char ch : text) {
        if (name.size() >= kMaxText)
            break;
        if (std::isalnum(ch))
            name += static_cast<char>(ch);
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() != '_')
        name += '_';
    return name + std::to_string(index);
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the row as its PrintTo or operator<<
// prints it.
struct RowName {
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return NameOfRow(testing::PrintToString(info.param), info.index);
    }
};

} // namespace testsupport
