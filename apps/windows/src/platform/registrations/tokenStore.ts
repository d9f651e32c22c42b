import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { makeTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";

import { getConsolidatedWindowsFallbackStorage } from "../secrets/windowsFallbackStorage";

// First of all registrations: the first token store built is the page's
// only one, so it must be this persistent one.
export function registerWindowsTokenStore(): void {
  makeTokenStore(getConsolidatedWindowsFallbackStorage());
  registerAccountRowStore(mailStoreAccountRows);
}
