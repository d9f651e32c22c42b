type Flush = () => Promise<void>;

let mounted: Flush | null = null;

/** The mounted compose editor's flush; the returned function unregisters it (only if still current). */
export function registerComposeEditorFlush(flush: Flush): () => void {
  mounted = flush;
  return () => {
    if (mounted === flush) mounted = null;
  };
}

/** Waits for the open compose editor to report its body; at once when no editor is open. */
export function flushComposeEditor(): Promise<void> {
  return mounted ? mounted() : Promise.resolve();
}
