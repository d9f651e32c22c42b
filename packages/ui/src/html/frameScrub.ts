import { cutScripts } from "./sanitizeRules";

const REMOVED_ELEMENTS = new Set([
  "script",
  "noscript",
  "iframe",
  "frame",
  "frameset",
  "embed",
  "object",
  "applet",
]);
const SCRIPT_URL_ATTRIBUTES = new Set(["href", "src", "formaction", "action", "xlink:href", "data"]);
const SCRIPT_URL = /^\s*javascript:/i;

/** Drops the removed kinds among the children of `parent`; the others are returned to be walked. */
function keptChildren(parent: ParentNode, kept: Element[]): void {
  let child = parent.firstElementChild;
  while (child) {
    const next = child.nextElementSibling;
    if (REMOVED_ELEMENTS.has(child.localName.toLowerCase())) child.remove();
    else kept.push(child);
    child = next;
  }
}

// By name: reading `attributes` makes the engine build an attribute map for
// every element, which cost more than the scrub's own checks.
function scrubAttributes(element: Element): void {
  for (const name of element.getAttributeNames()) {
    const lower = name.toLowerCase();
    if (
      lower.startsWith("on") ||
      (SCRIPT_URL_ATTRIBUTES.has(lower) && SCRIPT_URL.test(element.getAttribute(name) ?? ""))
    ) {
      element.removeAttribute(name);
    }
  }
}

/** Every element under `root`, template contents included, walked once without recursion. */
function scrubElement(root: Element): void {
  const pending: Element[] = [root];
  for (let element = pending.pop(); element; element = pending.pop()) {
    keptChildren(element, pending);
    if (element.localName === "template") keptChildren((element as HTMLTemplateElement).content, pending);
    if (element.hasAttributes()) scrubAttributes(element);
  }
}

/**
 * The frame document parsed once more and cleaned as the browser will see
 * it, whatever the text-level steps before missed; then the final script cut.
 * `fixes` change the parsed document after the scrub, before it is written out.
 */
export function scrubFrameDocument(text: string, fixes?: (doc: Document) => void): string {
  let out = text;
  try {
    const doc = new DOMParser().parseFromString(text, "text/html");
    for (const meta of doc.querySelectorAll("meta")) {
      if (/^refresh$/i.test(meta.getAttribute("http-equiv")?.trim() ?? "")) meta.remove();
    }
    for (const base of doc.querySelectorAll("base"))
      if (SCRIPT_URL.test(base.getAttribute("href") ?? "")) base.remove();
    scrubElement(doc.documentElement);
    try {
      fixes?.(doc);
    } catch {
      // A fix that fails leaves the document as scrubbed, never the text from before the scrub.
    }
    out = `<!doctype html>\n${doc.documentElement.outerHTML}`;
  } catch {
    out = text;
  }
  return cutScripts(out);
}
