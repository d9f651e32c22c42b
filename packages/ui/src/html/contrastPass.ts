import { darkenBackground, lightenText, parseCssColorNumbers } from "@corvanta/core/rendering/darkRemap";
import { CONTRAST_CONFIG_ATTRIBUTE, type ContrastConfig } from "@corvanta/core/rendering/paperCard";

const SKIPPED = new Set(["IMG", "VIDEO", "SVG", "CANVAS", "PICTURE"]);

const luma = (color: string) => {
  const rgba = parseCssColorNumbers(color);
  return rgba ? (0.299 * rgba.r + 0.587 * rgba.g + 0.114 * rgba.b) / 255 : null;
};

/** `luma`, each colour worked out once: a body's thousands of elements share a handful of text colours. */
function lumaReader(): (color: string) => number | null {
  const known = new Map<string, number | null>();
  return (color) => {
    let value = known.get(color);
    if (value === undefined) {
      value = luma(color);
      known.set(color, value);
    }
    return value;
  };
}

function readConfig(doc: Document): ContrastConfig | null {
  try {
    const text = doc.documentElement.getAttribute(CONTRAST_CONFIG_ATTRIBUTE);
    return text ? (JSON.parse(text) as ContrastConfig) : null;
  } catch {
    return null;
  }
}

const hasBackgroundImage = (style: CSSStyleDeclaration) => {
  const image = style.backgroundImage;
  return typeof image === "string" && image !== "" && image !== "none" && image !== "initial";
};

type Backdrop = { kind: "color"; luma: number } | { kind: "image" } | { kind: "root" };

const ROOT_BACKDROP: Backdrop = { kind: "root" };

function ownBackdrop(style: CSSStyleDeclaration): Backdrop | null {
  if (hasBackgroundImage(style)) return { kind: "image" };
  const rgba = parseCssColorNumbers(style.backgroundColor);
  return rgba && rgba.a > 0 ? { kind: "color", luma: luma(style.backgroundColor) ?? 0 } : null;
}

/**
 * The nearest background behind an element: its own, else its parent's.
 * Each element's is read once and kept: the pass changes text colours only,
 * never a background, so asking every element's ancestors again (a style
 * read per ancestor per element) would only repeat the same answers.
 */
function backdropReader(view: Window): (element: Element) => Backdrop {
  const known = new Map<Element, Backdrop>();
  return (element) => {
    const root = element.ownerDocument.documentElement;
    const unknown: Element[] = [];
    let found = ROOT_BACKDROP;
    for (let at: Element | null = element; at && at !== root; at = at.parentElement) {
      const cached = known.get(at);
      if (cached) {
        found = cached;
        break;
      }
      const own = ownBackdrop(view.getComputedStyle(at));
      if (own) {
        known.set(at, own);
        found = own;
        break;
      }
      unknown.push(at);
    }
    for (const at of unknown) known.set(at, found);
    return found;
  };
}

function darkRemap(body: HTMLElement, view: Window): void {
  const underImage = new Set<Element>();
  for (const element of body.querySelectorAll<HTMLElement>("*")) {
    if (SKIPPED.has(element.tagName.toUpperCase())) continue;
    const parent = element.parentElement;
    const style = view.getComputedStyle(element);
    if ((parent && underImage.has(parent)) || hasBackgroundImage(style)) {
      underImage.add(element);
      continue;
    }
    const background = darkenBackground(style.backgroundColor);
    if (background) element.style.setProperty("background-color", background, "important");
    const text = lightenText(style.color);
    if (text) element.style.setProperty("color", text, "important");
  }
}

/**
 * Rescues text the message coloured to be unreadable on the card: in dark
 * mode light backgrounds are darkened first, then any text colour that
 * vanishes on its backdrop takes the card's text colour.
 */
export function applyContrastPass(doc: Document): void {
  const config = readConfig(doc);
  const view = doc.defaultView;
  const body = doc.body;
  if (!config || !view || !body) return;
  const dark = config.mode === "dark";
  if (dark) darkRemap(body, view);
  const elements = body.querySelectorAll<HTMLElement>("*");
  // Every write before the first read: a write between two style reads makes
  // the engine recompute the document's styles for the next one.
  for (const element of body.querySelectorAll<HTMLElement>("[color]")) {
    element.style.color = element.getAttribute("color") ?? "";
    element.removeAttribute("color");
  }
  const backdropOf = backdropReader(view);
  const textLumaOf = lumaReader();
  for (const element of elements) {
    const textLuma = textLumaOf(view.getComputedStyle(element).color);
    if (textLuma === null) continue;
    const invisible = dark ? textLuma < config.darkThreshold : textLuma > config.lightThreshold;
    // Most text is readable as it is: its backdrop is only read when it may not be.
    if (!invisible && !(dark && textLuma > config.lightThreshold)) continue;
    const backdrop = backdropOf(element);
    if (invisible) {
      const matching =
        backdrop.kind === "root" ||
        (backdrop.kind === "color" &&
          (dark ? backdrop.luma < config.bgDarkThreshold : backdrop.luma > config.bgLightThreshold));
      if (matching) element.style.setProperty("color", config.themeColor, "important");
      continue;
    }
    if (
      dark &&
      textLuma > config.lightThreshold &&
      backdrop.kind === "color" &&
      backdrop.luma > config.nearWhiteThreshold
    ) {
      element.style.setProperty("color", "#111111", "important");
    }
  }
}
