import type { BodystructureNode } from "./bodystructure";

function isMultipart(node: BodystructureNode): node is BodystructureNode[] {
  return Array.isArray(node) && Array.isArray(node[0]);
}

function isMessageRfc822(node: BodystructureNode[]): boolean {
  return (
    typeof node[0] === "string" &&
    node[0].toLowerCase() === "message" &&
    typeof node[1] === "string" &&
    node[1].toLowerCase() === "rfc822"
  );
}

/** The child numbered `index` (1-based) of a body, as IMAP part numbers count them. */
function childOf(node: BodystructureNode, index: number): BodystructureNode | undefined {
  if (!Array.isArray(node)) return undefined;
  if (isMultipart(node)) {
    // The children come first; the subtype and extension data follow them.
    const count = node.findIndex((item) => !Array.isArray(item));
    return index <= (count < 0 ? node.length : count) ? node[index - 1] : undefined;
  }
  // A message/rfc822 part numbers the parts of the message it holds.
  if (isMessageRfc822(node)) return childOf(node[8] ?? null, index);
  // A single-part body has one part: "1".
  return index === 1 ? node : undefined;
}

/** The Content-Transfer-Encoding of part `part` ("2.1") of a parsed BODYSTRUCTURE, or null. */
export function transferEncodingOf(tree: BodystructureNode, part: string): string | null {
  let node: BodystructureNode | undefined = tree;
  for (const segment of part.split(".")) {
    if (!/^\d+$/.test(segment)) return null;
    node = childOf(node ?? null, Number(segment));
    if (node === undefined) return null;
  }
  if (!Array.isArray(node) || isMultipart(node)) return null;
  const encoding = node[5];
  return typeof encoding === "string" ? encoding : null;
}
