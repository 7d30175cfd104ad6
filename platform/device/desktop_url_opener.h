#pragma once

#include <string>

#include <sys/types.h>

namespace zx {

// Starts `program` (looked up on PATH) with the URL as its only argument: an argument
// vector, never a shell, with its input and output on /dev/null. Refuses a URL that
// url_refusal rejects. The child's id, or -1 when it was refused or could not start.
pid_t spawn_url_opener(const std::string& program, const std::string& url);

// The desktop's opener (xdg-open) for the URL; the child is reaped on a thread of its own,
// so the game never waits for it. False when it could not start.
bool open_with_desktop_opener(const std::string& url);

}  // namespace zx
