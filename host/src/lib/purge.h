#pragma once

namespace corvanta {

// Removes all local data: the data directory with everything under it. Errors
// are ignored; a data directory that is not an absolute path is never touched.
void purge_local_data();

// The "--purge-local-data" run: refuses while an instance is running (that
// instance's files stay as they are), else purges. Returns the exit code.
int run_purge();

}  // namespace corvanta
