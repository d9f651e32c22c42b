import { NO_COLLAPSE_ATTRIBUTE, SCROLL_WRAPPER_CLASS } from "@corvanta/core/rendering/paperCard";

const STRUCTURAL_MARKERS = 'blockquote[type="cite"], blockquote.gmail_quote, div.gmail_quote, #appendonsend';
const ORIGINAL_MESSAGE = /^-{2,}\s*original message\s*-{2,}$/i;
const ON_WROTE = /^On\b(.{1,200})\bwrote:$/;

const squashed = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

function textMarker(body: HTMLElement): Element | null {
  for (const element of body.querySelectorAll("div, p, span")) {
    const text = squashed(element.textContent);
    if (text.length < 1 || text.length > 250) continue;
    if (ORIGINAL_MESSAGE.test(text)) return element;
    const wrote = ON_WROTE.exec(text);
    if (wrote && /\d/.test(text)) return element;
  }
  return null;
}

/**
 * The quoted tail of a reply folded into a "•••" disclosure. Nothing is
 * folded when the quote is all there is, when real text follows it, when
 * it holds a forwarded message, or when it is only images.
 */
export function collapseQuotedHtml(doc: Document): void {
  const body = doc.body;
  if (
    !body ||
    body.querySelector("details.cv-quote") ||
    doc.documentElement.hasAttribute(NO_COLLAPSE_ATTRIBUTE)
  )
    return;
  const structural = body.querySelector(STRUCTURAL_MARKERS);
  const marker = structural ?? textMarker(body);
  if (!marker) return;

  const before = doc.createRange();
  before.setStart(body, 0);
  before.setEndBefore(marker);
  if (squashed(before.toString()) === "") return;

  const region = doc.createRange();
  region.setStartBefore(marker);
  const wrapper = body.querySelector(`.${SCROLL_WRAPPER_CLASS}`);
  const end = wrapper && wrapper.contains(marker) ? wrapper : body;
  region.setEnd(end, end.childNodes.length);
  const regionText = region.toString();
  if (/forwarded message/i.test(regionText)) return;
  if (structural) {
    const copy = region.cloneContents();
    for (const quote of copy.querySelectorAll(STRUCTURAL_MARKERS)) quote.remove();
    if (squashed(copy.textContent).length > 40) return;
  }
  if (squashed(regionText) === "") return;

  const cut = region.extractContents();
  const details = doc.createElement("details");
  details.className = "cv-quote";
  const summary = doc.createElement("summary");
  summary.className = "cv-quote-toggle";
  summary.setAttribute("aria-label", "Show quoted text");
  summary.textContent = "•••";
  const quoted = doc.createElement("div");
  quoted.className = "cv-quote-body";
  quoted.appendChild(cut);
  details.append(summary, quoted);
  (wrapper ?? body).appendChild(details);
}
