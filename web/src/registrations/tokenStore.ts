import { InMemorySecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { makeTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";

// A plain browser keeps no secret beyond the page; where a platform built
// its token store first, that one is kept.
export function registerBrowserTokenStore(): void {
  makeTokenStore(new InMemorySecretStorage());
}
