#ifndef TESTING_TASK_MEMORY_TRACKER_H_
#define TESTING_TASK_MEMORY_TRACKER_H_

#include <cstddef>

// Watches the COM task allocator, which every BSTR comes from, so a test can
// show that each string handed out was freed. OLE automation's string cache
// is switched off while watching, so a freed string really is freed.
namespace task_memory_tracker {

// Starts watching from nothing outstanding; true when the spy is in place.
bool Start();
// How many blocks allocated since Start() are not freed yet.
std::size_t Outstanding();
// Stops watching.
void Stop();

}  // namespace task_memory_tracker

#endif  // TESTING_TASK_MEMORY_TRACKER_H_
