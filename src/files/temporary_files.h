// The temporary files an atomic save writes before renaming them into place.
// A process killed in the middle of a save leaves its temporary file behind;
// their names let a later save recognise such leftovers and remove them:
//
//   .orva-save-PID-N    (a hidden file; PID the writer's process id, N a counter)
//
// The name is short whatever the saved file is called, so it always fits the
// file system's limit on a name. A writer holds an exclusive lock (flock) on
// its temporary file for as long as it exists. Only names of this form are
// ever swept: whatever else a folder holds is the game's own, however its
// name looks.
#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The name of this process's next temporary file (a different one each call).
std::string next_temporary_name();

// The process id in a temporary file's name, or nothing when `name` is not
// one of ours.
std::optional<pid_t> temporary_name_owner(std::string_view name);

// Removes the temporary files in `folder` (which ends in '/') that no running
// writer owns: regular files named as ours, with one link, owned by this
// user, whose writing process has ended and whose lock nobody holds. Anything else
// (another process's save in progress, a file that only looks like one) is
// left alone. Returns how many were removed.
int sweep_stale_temporaries(const std::string& folder);

}  // namespace orva
