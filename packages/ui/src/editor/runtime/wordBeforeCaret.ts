const MAX_SCAN = 256;
const WORD_BREAK = /[\s<>]/;

/**
 * The range of the word that ends at the caret, read back across text nodes
 * (never into parts the user cannot edit) and at most 256 characters; null
 * when the caret follows a blank.
 */
export function wordBeforeCaret(root: Node, caret: Range): Range | null {
  const doc = root.ownerDocument;
  if (!doc || caret.startContainer.nodeType !== Node.TEXT_NODE) return null;
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node.parentElement?.closest('[contenteditable="false"]')
        ? NodeFilter.FILTER_REJECT
        : NodeFilter.FILTER_ACCEPT,
  });
  walker.currentNode = caret.startContainer;
  let node = caret.startContainer as Text;
  let offset = caret.startOffset;
  let scanned = 0;
  let start: { node: Text; offset: number } | null = null;
  for (;;) {
    while (offset > 0 && scanned < MAX_SCAN && !WORD_BREAK.test(node.data.charAt(offset - 1))) {
      offset--;
      scanned++;
      start = { node, offset };
    }
    if (offset > 0 || scanned >= MAX_SCAN) break;
    const previous = walker.previousNode() as Text | null;
    if (!previous) break;
    node = previous;
    offset = previous.data.length;
  }
  if (!start) return null;
  const range = doc.createRange();
  range.setStart(start.node, start.offset);
  range.setEnd(caret.startContainer, caret.startOffset);
  return range;
}
