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

function scrubElement(element: Element): void {
  for (const child of [...element.children]) {
    if (REMOVED_ELEMENTS.has(child.localName.toLowerCase())) child.remove();
    else scrubElement(child);
  }
  if (element.localName === "template") {
    for (const child of [...(element as HTMLTemplateElement).content.children]) {
      if (REMOVED_ELEMENTS.has(child.localName.toLowerCase())) child.remove();
      else scrubElement(child);
    }
  }
  for (const attribute of [...element.attributes]) {
    const name = attribute.name.toLowerCase();
    if (name.startsWith("on") || (SCRIPT_URL_ATTRIBUTES.has(name) && SCRIPT_URL.test(attribute.value))) {
      element.removeAttribute(attribute.name);
    }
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
