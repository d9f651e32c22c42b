const FULL_DOCUMENT = /<!doctype|<html|<head/i;
const COMMENT = /<!--[\s\S]*?-->/g;
const STYLE_ELEMENT = /<style\b[^>]*>[\s\S]*?<\/style\s*>/gi;
const BODY_OPEN = /<body\b[^>]*>/i;
const BODY_CLOSE = /<\/body\s*>/gi;

/**
 * A full HTML document cut down to the fragment the frame shows: its style
 * elements, in order, ahead of the body's content. Comments go first, so a
 * conditional-comment style block meant for one mail program stays dead.
 */
export function prepareEmailHtmlForDisplay(html: string): string {
  if (!FULL_DOCUMENT.test(html)) return html;
  const text = html.replace(COMMENT, "");
  const styles = text.match(STYLE_ELEMENT) ?? [];
  let body = text;
  const open = BODY_OPEN.exec(text);
  const closes = [...text.matchAll(BODY_CLOSE)];
  const lastClose = closes[closes.length - 1];
  if (open && lastClose && lastClose.index > open.index) {
    body = text.slice(open.index + open[0].length, lastClose.index);
  }
  body = body.replace(STYLE_ELEMENT, "").trim();
  const hoisted = styles.join("\n");
  return body === "" ? hoisted : hoisted + body;
}
