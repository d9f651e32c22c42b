const ZERO_PADDING = /^\s*(?:0(?:px|em|rem|%)?\s*){1,4}$/i;
const DECORATED = /(?:^|;)\s*(?:background|background-color|background-image|border-radius)\s*:/i;

const paddingOf = (style: string) => /(?:^|;)\s*padding\s*:\s*([^;]*)/i.exec(style)?.[1]?.trim() ?? "";
const displayOf = (style: string) => /(?:^|;)\s*display\s*:\s*([^;]*)/i.exec(style)?.[1]?.trim() ?? "";

/**
 * "Buttons" built as a padded table inside a coloured cell: the padding
 * moves to the coloured parent, so the colour covers the whole button.
 */
export function normalizeEmailButtonTables(root: Document | Element): void {
  for (const table of root.querySelectorAll<HTMLElement>("table[style*='padding']")) {
    const parent = table.parentElement;
    if (!parent) continue;
    const parentStyle = parent.getAttribute("style") ?? "";
    if (!DECORATED.test(parentStyle)) continue;
    const padding = paddingOf(table.getAttribute("style") ?? "");
    if (padding === "" || ZERO_PADDING.test(padding)) continue;
    const parentPadding = paddingOf(parentStyle);
    if (parentPadding === "" || ZERO_PADDING.test(parentPadding)) parent.style.padding = padding;
    const display = displayOf(parentStyle);
    if (display === "" || display === "inline") parent.style.display = "inline-block";
    table.style.padding = "0";
  }
}
