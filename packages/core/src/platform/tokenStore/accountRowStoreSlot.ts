import type { AccountRowStore } from "../../models/accountRow";
import { loudSlot } from "../serviceRegistry";

// The mail store's account rows live in the database package, above this one.
const slot = loudSlot<AccountRowStore>("AccountRowStore", "registerAccountRowStore");

export const registerAccountRowStore = (rows: AccountRowStore): void => slot.register(rows);
export const getAccountRowStore = (): AccountRowStore => slot.get();
