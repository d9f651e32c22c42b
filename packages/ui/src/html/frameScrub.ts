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

function scrubAttributes(element: Element): void {
  const attributes = element.attributes;
  // Backwards, so a removal does not move the ones still to be read.
  for (let at = attributes.length - 1; at >= 0; at--) {
    const attribute = attributes[at];
    if (!attribute) continue;
    const name = attribute.name.toLowerCase();
    if (name.startsWith("on") || (SCRIPT_URL_ATTRIBUTES.has(name) && SCRIPT_URL.test(attribute.value))) {
      element.removeAttribute(attribute.name);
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
 */
export function scrubFrameDocument(text: string, parser: DOMParser = new DOMParser()): string {
  let out = text;
  try {
    const doc = parser.parseFromString(text, "text/html");
    for (const meta of doc.querySelectorAll("meta")) {
      if (/^refresh$/i.test(meta.getAttribute("http-equiv")?.trim() ?? "")) meta.remove();
    }
    for (const base of doc.querySelectorAll("base"))
      if (SCRIPT_URL.test(base.getAttribute("href") ?? "")) base.remove();
    scrubElement(doc.documentElement);
    out = `<!doctype html>\n${doc.documentElement.outerHTML}`;
  } catch {
    out = text;
  }
  return cutScripts(out);
}
