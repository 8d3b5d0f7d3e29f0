#ifndef STANDINS_COMMON_RECORD_LINE_H_
#define STANDINS_COMMON_RECORD_LINE_H_

#include <string>

namespace standins {

// Appends `line` and a "\n" to the file named by the environment variable
// `variable` (a Windows path or an absolute Unix path under Wine). Nothing
// happens when the variable is unset or empty. Each line is one append of
// its own, so several processes may record into one file.
void RecordLine(const wchar_t* variable, const std::string& line);

}  // namespace standins

#endif  // STANDINS_COMMON_RECORD_LINE_H_
