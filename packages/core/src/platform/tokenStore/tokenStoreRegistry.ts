import type { SecretStorage } from "../secretStorage/secretStorage";
import { loudSlot } from "../serviceRegistry";
import { mailStoreAccountMetadata } from "./accountMetadataStore";
import { getAccountVaultSync } from "./accountVaultSync";
import { SqliteTokenStore } from "./sqliteTokenStore";
import type { TokenStore } from "./tokenStore";
import { createVaultPushOnSave } from "./vaultPushOnSave";

const slot = loudSlot<TokenStore>("TokenStore", "registerTokenStore");
let built: TokenStore | null = null;

export const registerTokenStore = (store: TokenStore): void => slot.register(store);
export const getTokenStore = (): TokenStore => slot.get();
export const hasTokenStore = (): boolean => slot.has();

/**
 * The page's one token store, built and registered by the first call;
 * every later call gets that store whatever storage it passes, so the
 * platform's persistent storage, asked for first, always wins.
 */
export function makeTokenStore(storage: SecretStorage): TokenStore {
  if (built) return built;
  const onSave = createVaultPushOnSave(getAccountVaultSync);
  built = new SqliteTokenStore({
    metadata: mailStoreAccountMetadata,
    storage,
    onSave,
    onRemove: onSave.forget,
  });
  registerTokenStore(built);
  return built;
}
