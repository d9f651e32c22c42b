import { loudSlot } from "./serviceRegistry";

/** Saves bytes into the user's downloads folder under the given name. */
export type SaveToDownloads = (bytes: Uint8Array, fileName: string, contentType: string) => Promise<void>;

const slot = loudSlot<SaveToDownloads>("saveToDownloads", "registerSaveToDownloads");

export const registerSaveToDownloads = slot.register;
/** Throws the standard "not registered" error until the platform registers one. */
export const getSaveToDownloads = slot.get;
/** Back to unregistered; for tests. */
export const resetSaveToDownloads = slot.reset;
