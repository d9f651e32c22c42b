// The editor region's markup, read by blocks. The editor library reads the
// region's whole `innerHTML` for an undo snapshot at every word typed, and the
// frame reads it again for each change it reports: over a long quote that is a
// serialisation of hundreds of kilobytes per space bar press, though one
// keystroke changes one block. Each top-level child's markup is kept until a
// mutation inside it (or its own removal and return) makes it stale; a read
// serialises only the children changed since the last one.

const innerHtml = Object.getOwnPropertyDescriptor(Element.prototype, "innerHTML");

const escapeText = (text: string) =>
  text.replace(/[&\u00a0<>]/g, (char) =>
    char === "&" ? "&amp;" : char === "<" ? "&lt;" : char === ">" ? "&gt;" : "&nbsp;",
  );

/** A child's markup as its parent's `innerHTML` writes it; null for a node of another kind. */
function childMarkup(node: ChildNode): string | null {
  if (node instanceof Element) return node.outerHTML;
  if (node.nodeType === Node.TEXT_NODE) return escapeText((node as Text).data);
  if (node.nodeType === Node.COMMENT_NODE) return `<!--${(node as Comment).data}-->`;
  return null;
}

/** The region's child that holds `node`, or null for the region itself and nodes outside it. */
function topLevelChild(region: HTMLElement, node: Node): Node | null {
  let current: Node | null = node;
  while (current && current.parentNode !== region) current = current.parentNode;
  return current;
}

/**
 * Serves `region.innerHTML` from markup kept per top-level child, for every
 * reader (the editor library's snapshots among them); writing it replaces the
 * content as usual. The returned function stops that: the region's
 * `innerHTML` is its own again.
 */
export function keepRegionMarkup(region: HTMLElement): () => void {
  const read = innerHtml?.get;
  const write = innerHtml?.set;
  if (!read || !write) return () => {};
  const kept = new WeakMap<Node, string>();

  const forgetChanged = (records: MutationRecord[]) => {
    for (const record of records) {
      // Children added to the region are read afresh: one removed, changed
      // while detached and put back would otherwise keep its old markup.
      if (record.target === region) record.addedNodes.forEach((node) => kept.delete(node));
      const child = topLevelChild(region, record.target);
      if (child) kept.delete(child);
    }
  };
  const observer = new MutationObserver(forgetChanged);
  observer.observe(region, { subtree: true, childList: true, attributes: true, characterData: true });

  const markup = (): string => {
    forgetChanged(observer.takeRecords());
    const parts: string[] = [];
    for (const child of Array.from(region.childNodes)) {
      let text = kept.get(child);
      if (text === undefined) {
        const fresh = childMarkup(child);
        if (fresh === null) return read.call(region) as string;
        text = fresh;
        // Template contents change without mutations under the region: never kept.
        if (!(child instanceof Element && child.querySelector("template"))) kept.set(child, text);
      }
      parts.push(text);
    }
    return parts.join("");
  };

  Object.defineProperty(region, "innerHTML", {
    configurable: true,
    get: markup,
    set(value: string) {
      write.call(region, value);
    },
  });
  return () => {
    observer.disconnect();
    delete (region as { innerHTML?: string }).innerHTML;
  };
}
