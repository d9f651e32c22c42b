import { escapeHtmlText } from "../reply/mailText";

export const SIGNATURE_ATTRIBUTE = "data-corvanta-signature";
export const SIGNATURE_ENTITY_TYPE = "_EType_CorvantaSignature";

const TAG_REST = String.raw`(?:"[^"]*"|'[^']*'|[^'">])*`;
const DIV_TAG = new RegExp(String.raw`<(\/?)div\b${TAG_REST}>`, "gi");
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const attributeValue = (text: string) => escapeHtmlText(text).replace(/"/g, "&quot;");

const isSignatureStartTag = (tag: string) =>
  /^<div\b/i.test(tag) &&
  (new RegExp(String.raw`\s${SIGNATURE_ATTRIBUTE}\s*=`, "i").test(tag) ||
    new RegExp(String.raw`\sclass\s*=\s*["']?[^"'>]*\b${SIGNATURE_ENTITY_TYPE}\b`).test(tag));

/**
 * The managed signature block: a `div` the editor keeps whole as one entity,
 * marked with the entity classes and our own attribute.
 */
export function managedSignatureBlock(signatureId: string, html: string): string {
  const classes = `_Entity ${SIGNATURE_ENTITY_TYPE} _EId_${signatureId} _EReadonly_0`;
  return `<div class="${attributeValue(classes)}" ${SIGNATURE_ATTRIBUTE}="${attributeValue(signatureId)}">${html}</div>`;
}

/** The [start, end) of the first balanced managed block at or after `from`; null when there is none. */
function findBlock(html: string, from: number): { start: number; end: number; balanced: boolean } | null {
  DIV_TAG.lastIndex = from;
  let start = -1;
  let depth = 0;
  for (let match = DIV_TAG.exec(html); match; match = DIV_TAG.exec(html)) {
    const tag = match[0];
    if (start < 0) {
      if (!match[1] && isSignatureStartTag(tag)) {
        start = match.index;
        depth = 1;
      }
      continue;
    }
    depth += match[1] ? -1 : 1;
    if (depth === 0) return { start, end: match.index + tag.length, balanced: true };
  }
  return start < 0 ? null : { start, end: html.length, balanced: false };
}

/** The body without any managed signature block (nested `div`s included) and the blanks around it. */
export function removeManagedSignatureBlocks(html: string): string {
  let body = html;
  let from = 0;
  for (let block = findBlock(body, from); block; block = findBlock(body, from)) {
    if (!block.balanced) break;
    const before = body.slice(0, block.start).replace(/\s+$/, "");
    const after = body.slice(block.end).replace(/^\s+/, "");
    body = before + after;
    from = before.length;
  }
  return body;
}

/** Whether the body still holds the managed block of this signature. */
export function hasManagedSignatureBlock(html: string, signatureId: string): boolean {
  const id = escapeRegExp(signatureId);
  const quotedId = escapeRegExp(attributeValue(signatureId));
  return (
    new RegExp(String.raw`${SIGNATURE_ATTRIBUTE}\s*=\s*(["'])${quotedId}\1`).test(html) ||
    new RegExp(String.raw`_EId_${id}(?![\w-])`).test(html)
  );
}

const ENTITY_CLASS = /^(?:_Entity|_EType_CorvantaSignature|_EId_.*|_EReadonly_\d+|_EntityDelimiter.*)$/;
const DELIMITER_SPAN = new RegExp(
  String.raw`<span\b(?:"[^"]*"|'[^']*'|[^'">])*?\sclass\s*=\s*["'][^"']*_EntityDelimiter[^"']*["']${TAG_REST}>[\s\S]*?<\/span\s*>`,
  "gi",
);

function unmarkTag(tag: string): string {
  return tag
    .replace(
      new RegExp(String.raw`\s${SIGNATURE_ATTRIBUTE}(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+))?`, "gi"),
      "",
    )
    .replace(
      /\sclass\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i,
      (_all, d?: string, s?: string, u?: string) => {
        const kept = (d ?? s ?? u ?? "").split(/\s+/).filter((name) => name && !ENTITY_CLASS.test(name));
        return kept.length > 0 ? ` class="${kept.join(" ")}"` : "";
      },
    );
}

/**
 * A body as it leaves or is saved: the editor's entity delimiters gone and
 * the signature block an ordinary `div`, its content and styling kept.
 */
export function stripSignatureEntityMarker(html: string): string {
  return html
    .replace(DELIMITER_SPAN, "")
    .replace(DIV_TAG, (tag: string, closing: string) =>
      !closing && isSignatureStartTag(tag) ? unmarkTag(tag) : tag,
    );
}
