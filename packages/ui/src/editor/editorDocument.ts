import { EDITOR_PARKED_ATTRIBUTE, EDITOR_SCRIPT_PATHS } from "./protocol";

export interface ComposeEditorColors {
  backgroundColor: string;
  textColor: string;
  linkColor: string;
}

export interface ComposeEditorDocumentInput extends ComposeEditorColors {
  initialHtml: string;
  /** Loaded ahead of a draft: the editor waits, not editable, for the draft's "load". */
  parked?: boolean;
}

const HEX_COLOR = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

/** True for a "#rrggbb" colour whose luma is below the middle of the scale. */
export function isDarkColor(color: string): boolean {
  const match = HEX_COLOR.exec(color.trim());
  if (!match) return false;
  const [r, g, b] = match.slice(1).map((hex) => parseInt(hex, 16)) as [number, number, number];
  return 0.299 * r + 0.587 * g + 0.114 * b < 128;
}

/** The colour with an alpha byte appended, for "#rrggbb" colours; others as they are. */
function withAlpha(color: string, alpha: number): string {
  if (!HEX_COLOR.test(color.trim())) return color;
  const byte = Math.round(alpha * 255)
    .toString(16)
    .padStart(2, "0");
  return `${color.trim()}${byte}`;
}

/** The HTML without its script elements, through an inert document that runs nothing. */
export function withoutScripts(html: string): string {
  const template = document.createElement("template");
  template.innerHTML = html;
  for (const script of Array.from(template.content.querySelectorAll("script"))) script.remove();
  return template.innerHTML;
}

const escapeAttribute = (text: string) => text.replace(/[&"<>]/g, (c) => `&#${c.charCodeAt(0)};`);

/** Only characters a CSS colour may hold, so a colour can never close the style element. */
const cssColor = (color: string) => color.replace(/[^#(),.%\w\s-]/g, "");

function editorStyles({ backgroundColor, textColor, linkColor }: ComposeEditorColors): string {
  const bg = cssColor(backgroundColor);
  const fg = cssColor(textColor);
  const link = cssColor(linkColor);
  return `
html, body { margin: 0; padding: 0; height: 100%; background: ${bg}; color: ${fg};
  font: 14px/1.55 -apple-system, BlinkMacSystemFont, "Segoe UI", system-ui, sans-serif;
  overflow-y: auto; scrollbar-width: none; }
::-webkit-scrollbar { display: none; }
body:focus-within { box-shadow: inset 0 0 0 2px ${cssColor(withAlpha(linkColor, 0.28))}; border-radius: 4px; }
#editor { min-height: 100%; box-sizing: border-box; padding: 14px 18px 80px 18px; outline: none;
  caret-color: ${link}; overflow-wrap: break-word; word-break: break-word; }
a { color: ${link}; text-decoration: underline; }
p { margin: 0 0 0.15em 0; }
p:last-child { margin-bottom: 0; }
blockquote { border-left: 3px solid rgba(127,127,127,0.35); margin: 0.6em 0; padding-left: 0.9em; }
pre, code { font-family: ui-monospace, "SF Mono", Menlo, Consolas, monospace; font-size: 0.92em; }
pre { background: rgba(127,127,127,0.12); padding: 8px 10px; border-radius: 6px; overflow-x: auto; }
img { max-width: 100%; }
table { border-collapse: collapse; }
td, th { border: 1px solid rgba(127,127,127,0.45); padding: 4px 8px; min-width: 30px; }
blockquote[type="cite"] { background: #ffffff; color: #111111; border: 1px solid rgba(127,127,127,0.28);
  border-radius: 6px; padding: 12px 16px; }
blockquote[type="cite"] a { color: #1a73e8; }
blockquote[type="cite"] td, blockquote[type="cite"] th { border: none; padding: 0; min-width: 0; }
`;
}

function editorRegion({ initialHtml, parked }: ComposeEditorDocumentInput): string {
  if (parked) return `<div id="editor" contenteditable="false" ${EDITOR_PARKED_ATTRIBUTE}></div>`;
  return `<div id="editor" contenteditable="true">${withoutScripts(initialHtml)}</div>`;
}

/**
 * The editor frame's whole document. The frame inherits the page's security
 * policy, so only the three scripts from the page's own assets run; anything
 * script-like inside quoted mail stays inert.
 */
export function renderComposeEditorDocument(input: ComposeEditorDocumentInput): string {
  const scheme = isDarkColor(input.backgroundColor) ? "dark" : "light only";
  const scripts = EDITOR_SCRIPT_PATHS.map(
    (path) => `<script src="${escapeAttribute(new URL(path, document.baseURI).href)}"></script>`,
  ).join("");
  return (
    "<!DOCTYPE html>" +
    '<html><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no">' +
    `<meta name="color-scheme" content="${scheme}">` +
    `<style>${editorStyles(input)}</style></head>` +
    `<body>${editorRegion(input)}${scripts}</body></html>`
  );
}

/** The frame's colours in the compose pane, by appearance: a plain writing surface in both. */
export const COMPOSE_EDITOR_COLORS: Readonly<Record<"light" | "dark", ComposeEditorColors>> = {
  dark: { backgroundColor: "#1c1d23", textColor: "#e6e6ea", linkColor: "#5fa9ff" },
  light: { backgroundColor: "#ffffff", textColor: "#1a1a1a", linkColor: "#0a84ff" },
};
