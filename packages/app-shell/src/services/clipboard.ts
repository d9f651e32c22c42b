export type PlatformClipboardWrite = (text: string) => Promise<boolean>;

let platformWrite: PlatformClipboardWrite | null = null;

/** The platform's own clipboard, tried when the browser's refuses. */
export function registerPlatformClipboard(write: PlatformClipboardWrite | null): void {
  platformWrite = write;
}

/** Copies `text`: the browser clipboard first, then the platform's; true when either reported success. */
export async function copyTextToClipboard(text: string): Promise<boolean> {
  try {
    if (globalThis.navigator?.clipboard) {
      await globalThis.navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // Refused or unavailable: the platform's clipboard may still take it.
  }
  if (!platformWrite) return false;
  try {
    return await platformWrite(text);
  } catch {
    return false;
  }
}
