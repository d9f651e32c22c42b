/** A length attribute as whole pixels: "320" or "320px"; percentages and the rest count as absent. */
function pixels(value: string | null): number | null {
  const match = /^\s*(\d+(?:\.\d+)?)\s*(?:px)?\s*$/i.exec(value ?? "");
  const px = match ? Number(match[1]) : NaN;
  return px > 0 ? px : null;
}

/**
 * A held-back remote image shows a 1 x 1 transparent placeholder, and the
 * card's `height: auto` scales that square up to whatever width the image
 * is given: a 320 x 120 banner became a blank 320 x 320 box. A placeholder
 * whose message declares both sizes keeps their proportions instead (the
 * layout the sender drew, and no jump once the image is shown); any other
 * stays a line one pixel high.
 */
export function sizeHeldBackImages(root: Document | Element): void {
  for (const image of root.querySelectorAll<HTMLImageElement>("img[data-original-src]")) {
    const width = pixels(image.getAttribute("width"));
    const height = pixels(image.getAttribute("height"));
    if (width !== null && height !== null) image.style.setProperty("aspect-ratio", `${width} / ${height}`);
    else image.style.setProperty("height", "1px", "important");
  }
}
