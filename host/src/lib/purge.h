#pragma once

namespace corvanta {

namespace keychain {
class CredentialStore;
}

// Removes all local data: the data directory with everything under it. Errors
// are ignored; a data directory that is not an absolute path is never touched.
void purge_local_data();

// Removes the page's secret bag with its chunks from `store`; errors are
// ignored.
void purge_secret_bag(keychain::CredentialStore& store);

// The "--purge-local-data" run: refuses while an instance is running (that
// instance's files stay as they are), else purges the data directory and then
// the secret bag in the operating system's credential store. Returns the exit
// code.
int run_purge();

}  // namespace corvanta
