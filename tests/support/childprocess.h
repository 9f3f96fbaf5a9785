#pragma once

#include <QString>

#include <functional>

// Runs fn in a forked copy of the test process, for what must not touch the
// test process itself: resource limits (file size, memory), another user,
// a second program writing to the same database. Returns what fn returned
// (empty when all went well, else what went wrong), or how the child died.
QString runInChild(const std::function<QString()> &fn);

// The same, for children that must run at the same time: start each, then
// wait for each.
struct Child
{
    int pid = -1;
    int pipe = -1;
};
Child startChild(const std::function<QString()> &fn);
QString waitForChild(Child child);

// Sets the soft limit of a resource for this process (RLIMIT_FSIZE, ...).
bool setSoftLimit(int resource, unsigned long long value);

// The process's mapped address space in bytes (VmSize).
unsigned long long addressSpaceInUse();

// Built with AddressSanitizer: its shadow memory makes address-space limits
// meaningless, so tests that rely on them skip.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif
