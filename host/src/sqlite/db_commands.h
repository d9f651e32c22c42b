#pragma once

#include "shell/dispatcher.h"

namespace corvanta {

// db_open, db_exec, db_query, db_query_committed, db_image_url, db_blob_write, db_exec_batch,
// db_transaction and db_close over
// the managed sqlite::DbState.
void addDatabaseCommands(shell::CommandTable& table);

}  // namespace corvanta
