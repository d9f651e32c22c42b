type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

/** What `window.open` hands back for a URL that went to the browser: nothing to control. */
const detachedWindow = { close: () => undefined } as unknown as Window;

/**
 * Replaces the page's window opening: an http or https URL opens in the
 * user's default browser through the shell's URL opener; anything else
 * ("mailto:", "blob:", "about:blank") goes to the web view's own opening.
 */
export function installExternalLinkOpener(target: Window, invoke: Invoke): () => void {
  const original = target.open.bind(target);
  target.open = (url?: string | URL, name?: string, features?: string) => {
    const text = url === undefined ? "" : String(url);
    if (!/^https?:\/\//i.test(text.trim())) return original(url, name, features);
    invoke("plugin:opener|open_url", { url: text.trim() }).catch((error: unknown) =>
      console.error("[externalLinks] opening in the browser failed:", error),
    );
    return detachedWindow;
  };
  return () => {
    target.open = original;
  };
}
