export interface PlainUrl {
  start: number;
  end: number;
  href: string;
}

// A URL typed as text: "http://", "https://" or "www.", ending in a word character or "/".
const PLAIN_URL = /\b(?:https?:\/\/|www\.)[^\s<>"]*[\w/]/gi;

/** The spans of `text` that read as web addresses, with the address each one links to. */
export function findPlainUrls(text: string): PlainUrl[] {
  return Array.from(text.matchAll(PLAIN_URL), (match) => {
    const url = match[0];
    return {
      start: match.index,
      end: match.index + url.length,
      href: /^www\./i.test(url) ? `https://${url}` : url,
    };
  });
}

/**
 * Wraps the addresses typed as text under `root` in links, leaving existing
 * links and parts the user cannot edit alone. True when anything changed.
 */
export function linkPlainUrls(root: HTMLElement): boolean {
  const doc = root.ownerDocument;
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node.parentElement?.closest('a, [contenteditable="false"]')
        ? NodeFilter.FILTER_REJECT
        : NodeFilter.FILTER_ACCEPT,
  });
  const texts: Text[] = [];
  while (walker.nextNode()) texts.push(walker.currentNode as Text);
  let changed = false;
  for (const text of texts) {
    const urls = findPlainUrls(text.data);
    // From the end, so earlier offsets stay valid while the node is split.
    for (const url of urls.reverse()) {
      const tail = text.splitText(url.start);
      tail.splitText(url.end - url.start);
      const anchor = doc.createElement("a");
      anchor.href = url.href;
      tail.replaceWith(anchor);
      anchor.append(tail);
      changed = true;
    }
  }
  return changed;
}
