import { invoke, listen, type UnlistenFn } from "./hostBridge";

/** The event by which the host delivers deep links a later launch handed over. */
export const DEEP_LINK_EVENT = "deep-link-open-url";

/**
 * Calls `handler` with the addresses each time the system hands the running
 * application deep links of its schemes ("corvanta:", "com.corvanta:", "mailto:").
 */
export async function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(DEEP_LINK_EVENT, handler);
}

/** The deep links this instance was launched with, or null. */
export function getCurrent(): Promise<string[] | null> {
  return invoke<string[] | null>("plugin:deep-link|get_current");
}
