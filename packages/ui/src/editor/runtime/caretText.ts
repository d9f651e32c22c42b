/**
 * The caret as a count of the region's characters before it, and back: the
 * editor rebuilds the region's nodes when it starts, and text typed before
 * that goes on at the same place.
 */
export function caretTextOffset(root: Node, selection: Selection | null): number | null {
  if (!selection || selection.rangeCount === 0) return null;
  const caret = selection.getRangeAt(0);
  if (!root.contains(caret.endContainer)) return null;
  const before = root.ownerDocument?.createRange();
  if (!before) return null;
  before.setStart(root, 0);
  before.setEnd(caret.endContainer, caret.endOffset);
  return before.toString().length;
}

/** A collapsed range `offset` characters into the region's text, or at its end when the text is shorter. */
export function rangeAtTextOffset(root: Node, offset: number): Range | null {
  const doc = root.ownerDocument;
  if (!doc) return null;
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  let left = offset;
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    last = node;
    if (left <= node.data.length) {
      const range = doc.createRange();
      range.setStart(node, left);
      return range;
    }
    left -= node.data.length;
  }
  if (!last) return null;
  const range = doc.createRange();
  range.setStart(last, last.data.length);
  return range;
}
