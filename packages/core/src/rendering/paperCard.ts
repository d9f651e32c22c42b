import { MESSAGE_FONT_DEFS } from "./messageFonts";

export interface ContrastConfig {
  mode: "light" | "dark";
  themeColor: string;
  lightThreshold: number;
  bgLightThreshold: number;
  darkThreshold: number;
  bgDarkThreshold: number;
  nearWhiteThreshold: number;
}

export interface PaperCardOptions {
  blockRemoteImages: boolean;
  darkMode: boolean;
  /** No script in the document; always true in this build. */
  webMode?: boolean;
  isForward?: boolean;
  bodyFont?: string;
}

export const CONTRAST_CONFIG_ATTRIBUTE = "data-cv-contrast-config";
export const NO_COLLAPSE_ATTRIBUTE = "data-cv-no-collapse";
export const SCROLL_WRAPPER_CLASS = "corvanta-scroll";

export const CARD_COLORS = {
  light: {
    background: "#ffffff",
    text: "#1a1a1a",
    link: "#0a84ff",
    track: "rgba(0, 0, 0, 0.08)",
    thumb: "rgba(0, 0, 0, 0.35)",
    thumbHover: "rgba(0, 0, 0, 0.55)",
    pill: "rgba(0,0,0,0.08)",
    pillHover: "rgba(0,0,0,0.14)",
    pillText: "#5f6368",
  },
  dark: {
    background: "#1D1E24",
    text: "#E8E8EC",
    link: "#4ea3ff",
    track: "rgba(255, 255, 255, 0.06)",
    thumb: "rgba(255, 255, 255, 0.25)",
    thumbHover: "rgba(255, 255, 255, 0.45)",
    pill: "rgba(255,255,255,0.12)",
    pillHover: "rgba(255,255,255,0.2)",
    pillText: "#b8b9c0",
  },
} as const;

export function contrastConfig(darkMode: boolean): ContrastConfig {
  return {
    mode: darkMode ? "dark" : "light",
    themeColor: darkMode ? CARD_COLORS.dark.text : CARD_COLORS.light.text,
    lightThreshold: 0.75,
    bgLightThreshold: 0.6,
    darkThreshold: 0.25,
    bgDarkThreshold: 0.4,
    nearWhiteThreshold: 0.85,
  };
}

/**
 * The frame's own policy, a second barrier behind the sanitisers: nothing
 * loads by default, styles are inline only, fonts only from `data:`, and
 * images only from `data:` until the user lets remote content in.
 */
export function frameContentSecurityPolicy(blockRemoteImages: boolean): string {
  return [
    "default-src 'none'",
    "script-src 'none'",
    "style-src 'unsafe-inline'",
    blockRemoteImages ? "img-src data:" : "img-src data: https: http:",
    "font-src data:",
  ]
    .join("; ")
    .concat(";");
}

const escapeAttribute = (value: string) =>
  value.replace(/&/g, "&amp;").replace(/'/g, "&#39;").replace(/"/g, "&quot;");

function cardStyle(width: number, darkMode: boolean, font: string): string {
  const c = darkMode ? CARD_COLORS.dark : CARD_COLORS.light;
  return `
*, *::before, *::after { box-sizing: border-box; -webkit-user-select: text !important; user-select: text !important; }
html, body { margin: 0 !important; padding: 0 !important; min-height: 0 !important; height: auto !important; width: ${width}px !important; max-width: ${width}px !important; overflow: hidden !important; }
body { background: ${c.background}; color: ${c.text}; font-family: ${font}; font-size: 14px; line-height: 1.5; padding: 16px !important; overflow-wrap: break-word; word-wrap: break-word; }
img { max-width: 100% !important; height: auto !important; }
.${SCROLL_WRAPPER_CLASS} table.body, .${SCROLL_WRAPPER_CLASS} table.intercom-template-body, .${SCROLL_WRAPPER_CLASS} html, .${SCROLL_WRAPPER_CLASS} body { height: auto !important; min-height: 0 !important; }
.${SCROLL_WRAPPER_CLASS} { width: ${width - 32}px; max-width: ${width - 32}px; overflow-x: auto; overflow-y: visible; padding-bottom: 4px; }
.${SCROLL_WRAPPER_CLASS}::-webkit-scrollbar { height: 12px; -webkit-appearance: none; }
.${SCROLL_WRAPPER_CLASS}::-webkit-scrollbar-track { background: ${c.track}; border-radius: 6px; }
.${SCROLL_WRAPPER_CLASS}::-webkit-scrollbar-thumb { background: ${c.thumb}; border-radius: 6px; border: 2px solid transparent; background-clip: padding-box; min-width: 30px; }
.${SCROLL_WRAPPER_CLASS}::-webkit-scrollbar-thumb:hover { background: ${c.thumbHover}; background-clip: padding-box; }
table { max-width: none; }
a { color: ${c.link}; }
pre { white-space: pre-wrap; font-family: "SF Mono", Menlo, Consolas, monospace; }
details.cv-quote { margin-top: 8px; }
summary.cv-quote-toggle { display: inline-block; padding: 0 10px; height: 19px; line-height: 15px; border-radius: 10px; background: ${c.pill}; color: ${c.pillText}; font-size: 15px; letter-spacing: 1px; cursor: pointer; list-style: none; -webkit-user-select: none !important; user-select: none !important; }
summary.cv-quote-toggle::-webkit-details-marker { display: none; }
summary.cv-quote-toggle:hover { background: ${c.pillHover}; }
details.cv-quote[open] > summary.cv-quote-toggle { margin-bottom: 8px; }
`;
}

/** The complete, script-free document the body frame shows around a sanitised fragment. */
export function wrapInPaperCard(safeHtml: string, layoutWidth: number, options: PaperCardOptions): string {
  const width = Math.floor(layoutWidth) > 0 ? Math.floor(layoutWidth) : 600;
  const scheme = options.darkMode ? "dark" : "light only";
  const font = options.bodyFont ?? MESSAGE_FONT_DEFS[0]?.cssStack ?? "sans-serif";
  const contrast = escapeAttribute(JSON.stringify(contrastConfig(options.darkMode)));
  const noCollapse = options.isForward ? ` ${NO_COLLAPSE_ATTRIBUTE}="1"` : "";
  const viewport = `width=${width}, initial-scale=1, minimum-scale=1, maximum-scale=10, user-scalable=yes`;
  return (
    "<!doctype html>" +
    `<html lang="en" style="color-scheme: ${scheme}" ${CONTRAST_CONFIG_ATTRIBUTE}="${contrast}"${noCollapse}>` +
    "<head>" +
    '<meta charset="utf-8">' +
    `<meta name="color-scheme" content="${scheme}">` +
    `<meta http-equiv="Content-Security-Policy" content="${frameContentSecurityPolicy(options.blockRemoteImages)}">` +
    `<meta name="viewport" content="${viewport}">` +
    `<style>${cardStyle(width, options.darkMode, font)}</style>` +
    "</head>" +
    `<body><div class="${SCROLL_WRAPPER_CLASS}">${safeHtml}</div></body>` +
    "</html>"
  );
}
