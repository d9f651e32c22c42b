import type { AccountRowStore } from "@corvanta/core/models/accountRow";

import { getDatabase } from "./databaseSlot";
import { AccountRepo } from "./repositories/accountRepo";

/** The account rows of the registered mail store, found anew on each call. */
export const mailStoreAccountRows: AccountRowStore = {
  get: (id) => new AccountRepo(getDatabase()).get(id),
  listAll: () => new AccountRepo(getDatabase()).listAll(),
  upsert: (row) => new AccountRepo(getDatabase()).upsert(row),
  delete: (id) => new AccountRepo(getDatabase()).delete(id),
};
