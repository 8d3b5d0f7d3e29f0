#ifndef STANDINS_APP_OP_CALL_LOG_H_
#define STANDINS_APP_OP_CALL_LOG_H_

#include <initializer_list>
#include <string_view>

namespace app_op {

// Appends the record line of a call to the file named by BRENVO_ENGINE_LOG,
// when set. Lines from concurrent calls never interleave: each is one write,
// made under a process-wide lock, to a file opened in append mode for that
// write alone (so the variable is read afresh at each call). A failed write
// is dropped: the engine has no one to report it to.
void RecordCall(std::string_view name, std::initializer_list<const char*> args);

}  // namespace app_op

#endif  // STANDINS_APP_OP_CALL_LOG_H_
