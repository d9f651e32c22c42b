import { loadSettings, saveSettings, type SettingsObject } from "../settings/settingsAccess";
import { useInboxStore } from "../stores/inboxStore";

const MARKERS = [
  "deviceOnlyDeletedAccountIds",
  "pendingLocalAccountDeletes",
  "unifiedExcludedAccountIds",
] as const;
/** The markers that keep an account out of this device's store. */
const SUPPRESSING = ["deviceOnlyDeletedAccountIds", "pendingLocalAccountDeletes"] as const;

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((id): id is string => typeof id === "string" && id.length > 0) : [];

export function hydrateLocalAccountSuppressionMarkers(persisted: SettingsObject): void {
  const patch: Partial<Record<(typeof MARKERS)[number], ReadonlySet<string>>> = {};
  for (const key of MARKERS) if (Array.isArray(persisted[key])) patch[key] = new Set(texts(persisted[key]));
  if (Object.keys(patch).length > 0) useInboxStore.setState(patch);
}

export function isBootstrapSuppressedAccountId(accountId: string): boolean {
  const state = useInboxStore.getState();
  return SUPPRESSING.some((key) => state[key].has(accountId));
}

/**
 * Lets a live account take over an id once removed on this device. The store
 * changes at once; the stored object follows without being awaited.
 */
export function clearLocalAccountSuppressionMarkers(accountId: string): boolean {
  const state = useInboxStore.getState();
  const patch: Partial<Record<(typeof SUPPRESSING)[number], ReadonlySet<string>>> = {};
  for (const key of SUPPRESSING) {
    if (!state[key].has(accountId)) continue;
    const next = new Set(state[key]);
    next.delete(accountId);
    patch[key] = next;
  }
  if (Object.keys(patch).length === 0) return false;
  useInboxStore.setState(patch);
  void (async () => {
    const stored = await loadSettings();
    const next: SettingsObject = { ...stored };
    for (const key of SUPPRESSING) next[key] = texts(stored[key]).filter((id) => id !== accountId);
    await saveSettings(next);
  })().catch((error: unknown) =>
    console.warn(
      `[bootstrap] persisting cleared suppression markers failed for ${accountId} (foreground persist subscriber will retry):`,
      error,
    ),
  );
  return true;
}
